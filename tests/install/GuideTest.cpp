// F1 opens the guide, on the main window and on any screen over it.
#include "GuiTestSupport.h"
#include "shell/frmTitM.h"
#include "store/Session.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

namespace {

// Takes the place of the system's viewer: records what the program asks it to open.
class Viewer : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class Guide : public GuiTest {};

} // namespace

TEST_F(Guide, F1OpensTheGuide)
{
    ScopedWorkDir dir;
    Viewer viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    store::Session session;
    frmTitM main(session);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    pressKey(&main, Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(viewer.opened.size(), 1);
    // The test program has no installed guide beside it: the source tree's guide, which exists.
    EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(QStringLiteral(EVRIMO_SOURCE_DIR "/docs/ru/index.html")));
    EXPECT_TRUE(QFileInfo(viewer.opened[0].toLocalFile()).isFile());
}

#include "GuideTest.moc"
