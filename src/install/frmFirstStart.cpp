// The first-start dialog.
#include "frmFirstStart.h"

#include "FirstStart.h"
#include "store/Session.h"
#include "ui/MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Auto-default is off so that focusing a button never makes it the default; with keyPressEvent
// this keeps Enter in a field from pressing anything.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *field(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The buddy lets the "&" mnemonic in the caption move focus to its field.
QLabel *caption(const char *name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

QGroupBox *frame(const char *name, const QString &title, QWidget *parent)
{
    auto *f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

} // namespace

// Every widget is created here in the order the tab key visits them; the session and boxes are
// held by reference and must outlive the dialog.
frmFirstStart::frmFirstStart(store::Session &session, Msg::Boxes &boxes, const QString &missingFile,
                             const QString &contentDir, QWidget *parent, Reason reason)
    : QDialog(parent), m_session(session), m_boxes(boxes), m_missingFile(missingFile), m_contentDir(contentDir)
{
    setObjectName(QStringLiteral("frmFirstStart"));
    setWindowTitle(QStringLiteral("Эвримо: база данных"));
    // Wide enough for a server address and a path in the user's folder on one line.
    setMinimumWidth(600);
    auto *layout = new QVBoxLayout(this);

    // From the menu the label names the location the session works with now; at the start it names
    // the file that was not found.
    auto *lblLookedFor = new QLabel(reason == Reason::Menu ? firststart::currentDatabaseText(session.DbLocation)
                                                           : firststart::lookedForText(missingFile),
                                    this);
    lblLookedFor->setObjectName(QStringLiteral("lblLookedFor"));
    lblLookedFor->setWordWrap(true);
    lblLookedFor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblLookedFor);

    auto *fraCreate = frame("fraCreate", QStringLiteral("Новая база данных"), this);
    auto *createLayout = new QVBoxLayout(fraCreate);
    // For Reason::Menu `missingFile` is where a new file would go, so the same text fits both
    // reasons.
    auto *lblCreate = new QLabel(
        QStringLiteral("Создать файл %1 с каталогом тестов и анкетой, поставляемыми с программой.").arg(missingFile),
        fraCreate);
    lblCreate->setObjectName(QStringLiteral("lblCreate"));
    lblCreate->setWordWrap(true);
    auto *cmdCreate = button("cmdCreate", QStringLiteral("Создать новую базу данных"), fraCreate);
    createLayout->addWidget(lblCreate);
    createLayout->addWidget(cmdCreate);
    layout->addWidget(fraCreate);

    auto *fraOpen = frame("fraOpen", QStringLiteral("Существующий файл базы данных"), this);
    auto *openLayout = new QHBoxLayout(fraOpen);
    m_txtFile = field("txtFile", fraOpen);
    auto *cmdBrowse = button("cmdBrowse", QStringLiteral("Обзор…"), fraOpen);
    auto *cmdOpen = button("cmdOpen", QStringLiteral("Открыть"), fraOpen);
    openLayout->addWidget(caption("lblFile", QStringLiteral("&Файл:"), m_txtFile, fraOpen));
    openLayout->addWidget(m_txtFile, 1);
    openLayout->addWidget(cmdBrowse);
    openLayout->addWidget(cmdOpen);
    layout->addWidget(fraOpen);

    auto *fraServer =
        frame("fraServer", QStringLiteral("База данных на сервере PostgreSQL (компьютерный класс)"), this);
    auto *serverLayout = new QGridLayout(fraServer);
    m_txtServer = field("txtServer", fraServer);
    m_txtServer->setPlaceholderText(QStringLiteral("postgresql://пользователь@сервер/база"));
    m_txtPassword = field("txtPassword", fraServer);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    auto *cmdServer = button("cmdServer", QStringLiteral("Подключиться"), fraServer);
    serverLayout->addWidget(caption("lblServer", QStringLiteral("&Адрес:"), m_txtServer, fraServer), 0, 0);
    serverLayout->addWidget(m_txtServer, 0, 1);
    serverLayout->addWidget(caption("lblPassword", QStringLiteral("&Пароль:"), m_txtPassword, fraServer), 1, 0);
    serverLayout->addWidget(m_txtPassword, 1, 1);
    serverLayout->addWidget(cmdServer, 1, 2);
    layout->addWidget(fraServer);

    // The cancel button only rejects, so chosen() stays empty and nothing is remembered.
    auto *cmdCancel =
        button("cmdCancel", reason == Reason::Menu ? QStringLiteral("Отмена") : QStringLiteral("Позже"), this);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);

    connect(cmdCreate, &QPushButton::clicked, this, &frmFirstStart::cmdCreate_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmFirstStart::cmdBrowse_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmFirstStart::cmdOpen_Click);
    connect(cmdServer, &QPushButton::clicked, this, &frmFirstStart::cmdServer_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The tab order is the order of creation: the three ways top to bottom, then "Позже".
    cmdCreate->setFocus();
}

void frmFirstStart::cmdCreate_Click()
{
    createDatabase();
}

// On failure the error is shown and the dialog stays open for another way; createFromContent never
// replaces a file, so pressing again cannot destroy an existing database.
void frmFirstStart::createDatabase()
{
    const auto created = firststart::createFromContent(m_contentDir, m_missingFile);
    if (!created) {
        m_boxes.error(this, created.error().message);
        return;
    }
    // Remembered with its whole path: a start from a terminal, in whatever folder, and the tools find this database.
    choose(created.value());
}

void frmFirstStart::cmdBrowse_Click()
{
    browseForDatabase();
}

void frmFirstStart::browseForDatabase()
{
    // The picker starts in the working folder, which is the user's data folder when the program
    // was started from the desktop menu.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл базы данных"), QDir::currentPath(),
                                                      QStringLiteral("База данных Эвримо (*.mdb);;Все файлы (*)"));
    if (!file.isEmpty())
        m_txtFile->setText(QDir::toNativeSeparators(file));
}

void frmFirstStart::cmdOpen_Click()
{
    openDatabase();
}

void frmFirstStart::openDatabase()
{
    // The session's password is used for the check; the file field has no password of its own.
    const auto opened = firststart::openExisting(m_txtFile->text(), m_session.DbPassword);
    if (!opened) {
        m_boxes.error(this, opened.error().message);
        return;
    }
    // Said now rather than at the first result that cannot be stored.
    if (const auto readOnly = firststart::unwritable(opened.value())) {
        // Open and Cancel are relabelled; any answer other than Open, including closing the box,
        // leaves the dialog open to pick another file.
        const auto answer = m_boxes.choose(
            this,
            *readOnly +
                QStringLiteral("\n\nРезультаты тестов и анкет в эту базу данных записать не удастся. Открыть её "
                               "только для чтения или выбрать другую?"),
            QMessageBox::Warning, QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel,
            {{QMessageBox::Open, QStringLiteral("Открыть только для чтения")},
             {QMessageBox::Cancel, QStringLiteral("Выбрать другую")}});
        if (answer != QMessageBox::Open)
            return;
    }
    choose(opened.value());
}

void frmFirstStart::cmdServer_Click()
{
    useServer();
}

void frmFirstStart::useServer()
{
    // An address that does not parse is refused before any connection is tried.
    const auto address = firststart::serverAddress(m_txtServer->text());
    if (!address) {
        m_boxes.error(this, address.error().message);
        return;
    }
    // An empty password field falls back to the session's password, but only for the trial.
    const QString password = m_txtPassword->text().isEmpty() ? m_session.DbPassword : m_txtPassword->text();
    // A server that does not answer now may answer during the lesson; the user decides.
    if (const auto tried = firststart::tryServer(address.value(), password, m_session.DbRequireTls); !tried) {
        if (!m_boxes.askOkCancel(this, tried.error().message +
                                           QStringLiteral("\n\nЗапомнить этот адрес и работать с сервером?")))
            return;
    }
    // Only the typed password is passed on to be remembered; a password borrowed from the session
    // for the trial is not.
    choose(address.value(), m_txtPassword->text());
}

void frmFirstStart::keyPressEvent(QKeyEvent *event)
{
    // Focus on anything but a button gives null, so the key falls through to QDialog.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    // The keypad modifier is masked off so the keypad's Enter counts; Enter with Ctrl, Shift or
    // Alt is left to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused && focused->isEnabled() &&
        (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier) {
        // A held Enter presses once.
        if (!event->isAutoRepeat())
            focused->click();
        // Auto-repeated presses are accepted too, so QDialog never acts on them either.
        event->accept();
        return;
    }
    // Every other key, Escape among them, keeps QDialog's own handling.
    QDialog::keyPressEvent(event);
}

// The location is remembered in the session before the dialog closes, so a caller reading chosen()
// after exec finds the session already using it.
void frmFirstStart::choose(const QString &location, const QString &serverPassword)
{
    firststart::remember(m_session, location, serverPassword);
    m_chosen = location;
    accept();
}
