// Screens larger than the display at the user's scale (this test runs at QT_SCALE_FACTOR=1.5 on the offscreen
// 800×600, so 533×400 for the program): each is shown within the free area, and each of its buttons can be brought
// into view whole, none cut off.
#include "GuiTestSupport.h"
#include "portrait/frmPsyP.h"
#include "questionnaire/frmAnk.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "testing/frmInstr.h"
#include "testing/frmPsy.h"
#include "testing/frmVybTst.h"
#include "ui/Screens.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FitToScreen : public GuiTest {};

} // namespace

TEST_F(FitToScreen, ScreensLargerThanTheDisplayAreShownWhole)
{
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    store::Session session;
    const std::array<std::pair<const char *, std::function<std::unique_ptr<Screen>()>>, 6> screens{{
        {"frmRegPerson", [&session] { return std::make_unique<frmRegPerson>(screenContext(session)); }},
        {"frmVybTst", [&session] { return std::make_unique<frmVybTst>(screenContext(session)); }},
        {"frmPsy", [&session] { return std::make_unique<frmPsy>(screenContext(session)); }},
        {"frmPsyP", [] { return std::make_unique<frmPsyP>(screenContext()); }},
        {"frmAnk", [&session] { return std::make_unique<frmAnk>(screenContext(session)); }},
        {"frmInstr", [&session] { return std::make_unique<frmInstr>(screenContext(session)); }},
    }};
    for (const auto &[name, make] : screens) {
        SCOPED_TRACE(name);
        std::unique_ptr<Screen> screen = make();
        const QSize designed = screen->size();
        screen->show();
        QApplication::processEvents();
        const QRect frame = screen->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << "the window (" << frame.width() << "×" << frame.height() << " at " << frame.x() << "," << frame.y()
            << ") is not within " << area.width() << "×" << area.height();
        auto *scroll = screen->findChild<QScrollArea *>();
        if (designed.width() > area.width() || designed.height() > area.height()) {
            ASSERT_NE(scroll, nullptr) << "larger than the display and not scrollable";
        }
        for (QPushButton *button : screen->findChildren<QPushButton *>()) {
            if (!button->isVisible()) // hidden by the screen, or on a tab not shown
                continue;
            if (scroll)
                scroll->ensureWidgetVisible(button, 0, 0);
            QApplication::processEvents();
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect())
                << button->objectName().toStdString() << " cannot be brought into view whole";
        }
        screen->closeScreen();
    }
}
