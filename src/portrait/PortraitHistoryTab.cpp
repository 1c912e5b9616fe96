// The portrait screen's history tab.
#include "PortraitHistoryTab.h"

#include "PortraitLook.h"
#include "base/mdlPsy.h"
#include "portrait/History.h"
#include "store/Session.h"
#include "ui/Waiting.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// Builds a label and list over a label and read-only comparison box; every change of selection in
// the list reruns compareChosen.
PortraitHistoryTab::PortraitHistoryTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabHistory"));
    auto *layout = new QVBoxLayout(this);
    auto *lblRuns = new QLabel(QStringLiteral("Прохождения тестов, последние сверху. Выберите два прохождения одного "
                                              "теста, чтобы сравнить их:"),
                               this);
    lblRuns->setObjectName(QStringLiteral("lblRuns"));
    lblRuns->setFont(portrait_look::captionFont());
    m_lstRuns = new QListWidget(this);
    m_lstRuns->setObjectName(QStringLiteral("lstRuns"));
    m_lstRuns->setFont(portrait_look::boxFont());
    // A click (or Space) adds a run to the choice or takes it out.
    m_lstRuns->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lstRuns->setAccessibleName(QStringLiteral("Прохождения тестов"));
    // The buddies let each label's shortcut move focus to the widget under it.
    lblRuns->setBuddy(m_lstRuns);
    auto *lblCompare = new QLabel(QStringLiteral("Разница значений:"), this);
    lblCompare->setObjectName(QStringLiteral("lblCompare"));
    lblCompare->setFont(portrait_look::captionFont());
    m_txtCompare = new QPlainTextEdit(this);
    m_txtCompare->setObjectName(QStringLiteral("txtCompare"));
    m_txtCompare->setReadOnly(true);
    m_txtCompare->setFont(portrait_look::boxFont());
    m_txtCompare->setAccessibleName(QStringLiteral("Разница значений"));
    lblCompare->setBuddy(m_txtCompare);
    layout->addWidget(lblRuns);
    // Spare height is shared three parts to the list and two to the comparison box.
    layout->addWidget(m_lstRuns, 3);
    layout->addWidget(lblCompare);
    layout->addWidget(m_txtCompare, 2);
    connect(m_lstRuns, &QListWidget::itemSelectionChanged, this, &PortraitHistoryTab::compareChosen);
}

void PortraitHistoryTab::showRuns(store::Session &session, MdlPsy &state)
{
    // The runs are emptied before the list, so any selection signal the clearing sends finds no
    // runs and compareChosen returns at once.
    m_runs.clear();
    m_lstRuns->clear();
    // The windows keep painting while the server is awaited, and the wait can be cancelled: the history stays unread.
    session.drop();
    const auto conn = session.hold(waiting::connect(this, session.connector()), state);
    // A failed connection is turned into a Result carrying its error, so the single check below
    // handles both a connection failure and a failed or cancelled read.
    auto runs =
        conn ? waiting::run<QVector<store::RunRow>>(this, QStringLiteral("Чтение истории прохождений…"), conn.value(),
                                                    [&conn, &state] { return subjectHistory(conn.value(), state); })
             : store::Result<QVector<store::RunRow>>(conn.error());
    if (!runs) {
        m_txtCompare->setPlainText(QStringLiteral("История прохождений не прочитана.\n") + runs.error().message);
        return;
    }
    // The list items are added in the same order as m_runs, so a row index in the list is also
    // that run's index, which compareChosen relies on.
    m_runs = runs.value();
    for (const store::RunRow &run : std::as_const(m_runs))
        m_lstRuns->addItem(historyLine(run));
    // An empty history says there are no runs; otherwise the hint on how to choose two runs is
    // shown.
    m_txtCompare->setPlainText(m_runs.isEmpty() ? kNoRuns.toString() : kCompareHint.toString());
}

void PortraitHistoryTab::compareChosen()
{
    if (m_runs.isEmpty())
        return;
    QList<int> chosen;
    // Collects the indexes of the selected rows in list order.
    for (int i = 0; i < m_lstRuns->count(); ++i)
        if (m_lstRuns->item(i)->isSelected())
            chosen << i;
    // Only exactly two comparable runs show a difference, one line each. Otherwise any annulled
    // run among those chosen brings up the annulled message, and every other choice (none, one,
    // three or more, or two runs that cannot be compared) brings back the hint.
    if (chosen.size() == 2 && comparable(m_runs[chosen[0]], m_runs[chosen[1]]))
        m_txtCompare->setPlainText(compareRuns(m_runs[chosen[0]], m_runs[chosen[1]]).join(u'\n'));
    else if (std::any_of(chosen.cbegin(), chosen.cend(), [this](int i) { return annulled(m_runs[i]); }))
        m_txtCompare->setPlainText(kAnnulledNotCompared.toString());
    else
        m_txtCompare->setPlainText(kCompareHint.toString());
}
