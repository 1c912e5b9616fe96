// The shared base of the window tests: boxes answered only as announced, and controls missing by name reported.
#include "GuiTestSupport.h"
#include "ui/MessageBox.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest-spi.h>

namespace {

class GuiTestBase : public GuiTest {};

} // namespace

TEST_F(GuiTestBase, AnnouncedBoxesGetTheirAnswersInOrder)
{
    expectBox(QStringLiteral("Первый?"), QMessageBox::Ok);
    expectBox(BoxText::startingWith(QStringLiteral("Второй")), QMessageBox::Cancel);
    expectBox(BoxText::containing(QStringLiteral("трет")));
    EXPECT_TRUE(appBoxes().askOkCancel(nullptr, QStringLiteral("Первый?")));
    EXPECT_FALSE(appBoxes().askOkCancel(nullptr, QStringLiteral("Второй вопрос")));
    EXPECT_FALSE(appBoxes().askOkCancel(nullptr, QStringLiteral("И третий")))
        << "without an announced answer the box's own default, Cancel";
    ASSERT_EQ(appBoxes().shown().size(), 3u);
}

TEST_F(GuiTestBase, UnannouncedBoxFailsTheTestNamingItsText)
{
    EXPECT_NONFATAL_FAILURE(appBoxes().error(nullptr, QStringLiteral("Никто не ждал")),
                            "unexpected message box: \"Никто не ждал\"");
    EXPECT_EQ(appBoxes().shown().size(), 1u);
}

TEST_F(GuiTestBase, BoxUnlikeItsAnnouncementFailsAndGetsItsDefault)
{
    expectBox(QStringLiteral("Ожидаемый"), QMessageBox::Ok);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(appBoxes().askOkCancel(nullptr, QStringLiteral("Другой"))),
                            "unexpected message box: \"Другой\"; the next one announced is \"Ожидаемый\"");
    EXPECT_TRUE(appBoxes().askOkCancel(nullptr, QStringLiteral("Ожидаемый"))) << "the announcement still stands";
}

TEST_F(GuiTestBase, AnnouncedBoxThatNeverAppearsFails)
{
    expectBox(BoxText::startingWith(QStringLiteral("Так и не")));
    EXPECT_NONFATAL_FAILURE(expectAnnouncedBoxesShown(),
                            "an announced message box never appeared: a text starting with \"Так и не\"");
}

TEST_F(GuiTestBase, MissingControlIsNamedWithItsWindow)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmProba"));
    auto *button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("cmdNext"));
    EXPECT_EQ(child<QPushButton>(&window, QStringLiteral("cmdNext")), button);
    try {
        child<QPushButton>(&window, QStringLiteral("cmdBack"));
        ADD_FAILURE() << "a missing control was found";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "no control \"cmdBack\" (QPushButton) in frmProba");
    }
}
