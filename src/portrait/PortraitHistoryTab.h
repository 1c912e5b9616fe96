// The portrait screen's history tab: the subject's runs, newest first, and the difference of two runs of one test.
#pragma once

#include "store/Runs.h"

#include <QVector>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
struct MdlPsy;
namespace store {
class Session;
}

class PortraitHistoryTab : public QWidget {
public:
    explicit PortraitHistoryTab(QWidget *parent = nullptr);

    // Reads the current subject's runs through the session into the list; says so in place of the difference when
    // they cannot be read or there are none.
    void showRuns(store::Session &session, MdlPsy &state);
    // The choice in the list changed: two runs of one test show the difference of their values.
    void compareChosen();

private:
    QVector<store::RunRow> m_runs; // newest first, as lstRuns lists them
    QListWidget *m_lstRuns;
    QPlainTextEdit *m_txtCompare;
};
