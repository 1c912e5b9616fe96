// What a window is handed from the application context: the shared state and the program's services.
#pragma once

class ChartsAndPrintingSource;
struct MdlPsy;
class ScreenRegister;
namespace Msg {
class Boxes;
}
namespace journal {
struct ProgramJournal;
}
namespace store {
class Session;
}

// References into the application context, which outlives every window. A test may hand a window a session of its
// own with the rest of a fresh context.
struct ScreenContext {
    MdlPsy &state;
    store::Session &session;
    Msg::Boxes &boxes;
    ScreenRegister &screens;
    journal::ProgramJournal &journal;
    ChartsAndPrintingSource &charts; // the profile charts and printing, loaded when first used
};
