// The test-selection screen: the catalogue, the repeat question, the way to the portrait and its printing.
#pragma once

#include "testing/CatalogueCheck.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

#include <QVector>

class ClickLabel;
class QItemSelection;
class QListWidget;
class QPushButton;

namespace store {
class Session;
}

class frmVybTst : public Screen {
    Q_OBJECT
public:
    explicit frmVybTst(const ScreenContext &ctx);
    LoadResult load() override;

    void cmdBack_Click();
    void cmdNext_Click();
    void cmdExit_Click();
    void List1_DblClick();
    void List1_KeyPress(int keyAscii);
    // " Печатать": printPortrait().
    void Label1_Click();
    // "Смотреть": openPortrait().
    void Label2_Click();
    void lblPsyPp_Click();

    // The chosen test becomes the current one, once the database confirms that its row and questions fit its
    // scoring; a test taken already asks the repeat question. Returns whether the test may start (the user has been
    // told why not).
    bool prepareTest(const CatalogueRow &row);

signals:
    // "Дальше", a double-click or Enter on a line of the catalogue.
    void testChosen(const CatalogueRow &row);
    // "Смотреть": the portrait of the current subject.
    void portraitRequested();
    // "Назад".
    void back();
    // "Выход": the end of the program.
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closed from outside, the screen goes back as "Назад" does.
    void leave() override;

private:
    void List1_SelectionChanged(const QItemSelection &added);
    void List1_CurrentChanged();
    // Keep the selected line and the line under the cursor of List1 one and the same.
    void keepOneLineChosen(const QItemSelection &added);
    void selectLineUnderCursor();

    // Prints the current subject's portrait.
    void printPortrait();
    // Asks the flow for the portrait screen of the current subject.
    void openPortrait();

    // The choice of a test, by "Дальше", a double-click or Enter in the list.
    void choose();

    ScreenContext m_ctx;
    store::Session &m_session;
    QListWidget *m_List1;
    ClickLabel *m_Label1;
    ClickLabel *m_lblPsyPp;
    ClickLabel *m_Label2;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdExit;
    // The catalogue as read when the screen loaded.
    QVector<CatalogueRow> m_catalogue;
};
