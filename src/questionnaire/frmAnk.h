// The anonymous questionnaire screen: one item at a time, option buttons or check boxes, "Далее".
#pragma once

#include "questionnaire/AnkSurvey.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

#include <array>
#include <optional>

class ClickLabel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace store {
class Session;
}

class frmAnk : public Screen {
    Q_OBJECT
public:
    explicit frmAnk(const ScreenContext &ctx);
    // Reads the survey; an unreadable or empty table is reported and the screen is refused.
    LoadResult load() override;

    void cmdNext_Click();
    // A click on a variant's text acts as a click on its selector.
    void lblA_Click(int index);

    // The item shown, from 1; 0 while none is.
    int currentItem() const { return m_ib; }

signals:
    // The answers are stored, or the screen was closed from outside (storing nothing): back to the main window.
    void finished();
    // The answers could not be stored; they stay, and "Далее" tries again.
    void saveFailed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Closed from outside, the questionnaire stores nothing of this run and the main window comes forward.
    void leave() override;

private:
    // Stores the answer to the item shown and shows the next one, or finishes after the last.
    void answerItem();
    // Sets or clears the selector of variant `index`.
    void chooseVariant(int index);
    void showItem();
    void finish();

    ScreenContext m_ctx;
    store::Session &m_session;
    QLabel *m_lblTit;
    std::array<QRadioButton *, ank::kPositions + 1> m_OptA{};
    std::array<QCheckBox *, ank::kPositions + 1> m_ChkA{};
    std::array<ClickLabel *, ank::kPositions + 1> m_lblA{};
    QButtonGroup *m_optGroup;
    QPushButton *m_cmdNext;

    std::optional<ank::AnkSurvey> m_survey;
    ank::Item m_item;
    int m_ib = 0;
};
