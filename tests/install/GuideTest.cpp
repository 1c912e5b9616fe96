// F1 opens the guide, on the main window and on any screen over it.
#include "GuiTestSupport.h"
#include "app/ScreenFlow.h"
#include "app/frmTitM.h"
#include "install/Installation.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <functional>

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

TEST_F(Guide, F1OpensTheGuideFromEveryScreen)
{
    ScopedWorkDir dir;
    Viewer viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    store::Session session;
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.show();
    // The main window, and the registration screen over it.
    const std::function<QWidget *()> screens[] = {[&]() -> QWidget * { return &main; },
                                                  [&]() -> QWidget * { return flow.show<frmRegPerson>(); }};
    for (const auto &screen : screens) {
        QWidget *w = screen();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
        pressKey(w, Qt::Key_F1);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    flow.endProgram();
    deleteClosedScreens();
    // The test program runs in the build tree, laid out as an installation: the guide beside it is the source tree's.
    const QUrl guide = QUrl::fromLocalFile(install::guideFile(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(viewer.opened, QList<QUrl>({guide, guide}));
    EXPECT_EQ(QFileInfo(guide.toLocalFile()).canonicalFilePath(),
              QFileInfo(QStringLiteral(EVRIMO_SOURCE_DIR "/docs/ru/index.html")).canonicalFilePath());
}

#include "GuideTest.moc"
