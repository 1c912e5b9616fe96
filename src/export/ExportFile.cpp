// An export of results from a database file to a workbook or CSV files.
#include "ExportFile.h"

#include "store/Location.h"

#include "XlsxWriter.h"

#include <QFileInfo>

#include <memory>

namespace exporting {

// For a workbook this is one absolute path. For CSV it is one path per sheet from exportSheets(),
// in that order, each made by csvFileOf from the target and the sheet's fileSuffix. exportToFile
// checks these same paths before anything is read.
QStringList targetFiles(const ExportRequest &request)
{
    if (request.format == Format::Xlsx)
        return {QFileInfo(request.target).absoluteFilePath()};
    QStringList files;
    for (const SheetKind &sheet : exportSheets())
        files << QFileInfo(csvFileOf(request.target, sheet.fileSuffix)).absoluteFilePath();
    return files;
}

Format formatOfFile(const QString &path)
{
    // The match ignores case, so "DATA.CSV" gives Csv. A path with no extension, or with any other
    // one, gives a workbook.
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv : Format::Xlsx;
}

namespace {

// A parse error is returned as it is. A server needs TLS when either the request or the address
// asks for it. A file path is checked by checkGivenDatabaseFile before any open is tried, and the
// raw request path is what gets opened.
store::Result<store::ConnectionPtr> openExportDatabase(const ExportRequest &request)
{
    auto location = store::Location::parse(request.databasePath);
    if (!location)
        return location.error();
    if (location->isServer())
        return store::Connection::openServer(location->serverLocation(), request.password,
                                             request.requireTls || location->serverLocation().requireTls);
    if (auto given = store::checkGivenDatabaseFile(request.databasePath); !given)
        return given.error();
    return store::Connection::openFile(request.databasePath);
}

} // namespace

store::Result<QStringList> exportToFile(const ExportRequest &request, const Progress &progress, QStringList *notices)
{
    // Every name is looked at before the database is read: a long export must not end in "file exists".
    if (request.ifExists == IfExists::Refuse)
        for (const QString &file : targetFiles(request))
            if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
                return store::Error{takenMessage(file)};
    auto conn = openExportDatabase(request);
    if (!conn)
        return conn.error();
    std::unique_ptr<SheetWriter> writer;
    if (request.format == Format::Xlsx)
        writer = std::make_unique<XlsxWriter>(request.target, request.ifExists);
    else
        writer = std::make_unique<CsvWriter>(request.target, request.csv, request.ifExists);
    auto written = exportResults(conn.value(), request.selection, *writer, progress);
    // The notices are copied only on success, so on a failure the caller's list keeps whatever it
    // held before.
    if (written && notices)
        *notices = writer->notices();
    return written;
}

} // namespace exporting
