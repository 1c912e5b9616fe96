# The program and its tools read files from outside (databases, journals, content folders, answer sheets): they are
# built with the hardening Debian gives its packages, the flags dpkg-buildflags names with every feature on (stack
# protector, FORTIFY, format checks, full RELRO with BIND_NOW; position-independent executables are the compiler's
# default). The optimisation and debugging flags stay those of the build type.
option(EVRIMO_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT EVRIMO_HARDENING OR EVRIMO_FUZZ)
    return()
endif()
find_program(EVRIMO_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# evrimo_buildflags(<variable> <CPPFLAGS|CXXFLAGS|LDFLAGS>): the flags as a list, without those of optimisation,
# debugging and file prefixes, which depend on the build type and the folder.
function(evrimo_buildflags out kind)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${EVRIMO_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O)|^-ffile-prefix-map=|^-fdebug-prefix-map=")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

evrimo_buildflags(EVRIMO_HARDENING_CPPFLAGS CPPFLAGS)
evrimo_buildflags(EVRIMO_HARDENING_CXXFLAGS CXXFLAGS)
evrimo_buildflags(EVRIMO_HARDENING_LDFLAGS LDFLAGS)
# FORTIFY works only in optimised code; unoptimised, glibc warns about it, and warnings are errors.
list(TRANSFORM EVRIMO_HARDENING_CPPFLAGS REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${EVRIMO_HARDENING_CPPFLAGS} ${EVRIMO_HARDENING_CXXFLAGS})
add_link_options(${EVRIMO_HARDENING_LDFLAGS})
message(STATUS "Hardening: ${EVRIMO_HARDENING_CPPFLAGS} ${EVRIMO_HARDENING_CXXFLAGS} ${EVRIMO_HARDENING_LDFLAGS}")
