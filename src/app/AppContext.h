// The application context: the program's state and services, made once by the program's entry and handed down.
#pragma once

#include "ChartsModule.h"
#include "base/mdlPsy.h"
#include "journal/KeptRuns.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

// Owns everything the screens share for the life of the program; windows get a ScreenContext of it. A test makes a
// fresh one for each case.
class AppContext {
public:
    // `journalDir`: where the results of finished runs are kept until the database has them. `charts`: where the
    // profile charts and printing come from (a test or a tool that links them in); by default the program's module.
    explicit AppContext(const QString &journalDir = journal::Journal::standardDirectory(),
                        ChartsAndPrintingSource *charts = nullptr)
        : journal{journal::Journal(journalDir), {}}, m_charts(charts ? charts : &m_module)
    {
    }
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    MdlPsy state;
    store::Session session;
    Msg::Boxes boxes;
    ScreenRegister screens;
    journal::ProgramJournal journal;

    // The windows' view of this context, with another session in place of its own when one is given.
    ScreenContext screenContext(store::Session *other = nullptr)
    {
        return ScreenContext{state, other ? *other : session, boxes, screens, journal, *m_charts};
    }

private:
    ChartsModule m_module{boxes};
    ChartsAndPrintingSource *m_charts;
};
