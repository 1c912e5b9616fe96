// The window «Класс».
#include "frmClass.h"

#include "QrCode.h"
#include "SlipSheet.h"
#include "store/Catalogue.h"
#include "store/Persons.h"
#include "store/Session.h"
#include "ui/ChartsAndPrinting.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A caption that names its field for screen readers and moves the focus to it with its underlined letter.
QLabel *caption(const QString &text, QWidget *field, const char *name)
{
    // The label becomes the field's buddy, so the mnemonic in `text` (the letter after &) moves
    // the keyboard focus to `field`.
    auto *l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(field);
    return l;
}

// Returns the same pointer with its type kept, so a widget can be created, named and stored in a
// typed member in one expression without a cast.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Gives the Russian label of each participant state for the «Состояние» column; the final empty
// return only covers a value outside the listed enumerators.
QString stateText(session::Participant::State s)
{
    using State = session::Participant::State;
    switch (s) {
    case State::Waiting:
        return QStringLiteral("Не подключился");
    case State::Joined:
        return QStringLiteral("Подключился");
    case State::Answering:
        return QStringLiteral("Отвечает");
    case State::Finished:
        return QStringLiteral("Закончил");
    case State::LostConnection:
        return QStringLiteral("Нет связи");
    }
    return {};
}

// The QR code is drawn this many pixels a module, so a phone reads it from the back of a class off a projector.
constexpr int kQrModulePixels = 6;
// The participants' states change by time too (a page that stopped asking is lost): the table is read this often.
constexpr int kRefreshMs = 2000;

// Both keys are read again from the default QSettings on every call of options(); HTTPS is
// reported in load() only when both give a non-empty path.
const QString kCertificateSetting = QStringLiteral("classSession/certificate");
const QString kKeySetting = QStringLiteral("classSession/key");

// The order must match the header labels set on the table and the cells list built in
// refreshPupils; ColumnCount equals the number of real columns and sizes the table, so a new
// column needs all three changed.
enum Column { ColName, ColCode, ColTest, ColAnswers, ColState, ColumnCount };

} // namespace

// Lays out the setup box on the left and the running-session box on the right; the running box
// stays disabled until showRunning, and the timer is created here but only started there.
frmClass::frmClass(const ScreenContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmClass"));
    setWindowTitle(QStringLiteral("Классный сеанс"));
    setWindowFlag(Qt::Window);

    // The session's settings.
    m_fraSetup = named(new QGroupBox(QStringLiteral("Новый сеанс")), "fraSetup");
    m_lstTests = named(new QListWidget, "lstTests");
    m_lstTests->setAccessibleName(QStringLiteral("Тесты сеанса"));
    m_cmdUp = named(new QPushButton(QStringLiteral("В&ыше")), "cmdUp");
    m_cmdDown = named(new QPushButton(QStringLiteral("Ни&же")), "cmdDown");
    m_cmdUp->setAccessibleDescription(QStringLiteral("Тест раньше по порядку"));
    m_cmdDown->setAccessibleDescription(QStringLiteral("Тест позже по порядку"));
    m_txtGroup = named(new QLineEdit, "txtGroup");
    m_txtGroup->setMaxLength(100);
    m_optPersonal = named(new QRadioButton(QStringLiteral("&Личные коды для учеников из списка")), "optPersonal");
    m_optSessionCode =
        named(new QRadioButton(QStringLiteral("&Один код сеанса: ученики регистрируются сами")), "optSessionCode");
    // The button group makes the two radio buttons exclusive, and its buttonToggled signal drives
    // joinModeChanged.
    m_joinMode = new QButtonGroup(this);
    m_joinMode->addButton(m_optPersonal);
    m_joinMode->addButton(m_optSessionCode);
    m_optPersonal->setChecked(true);
    m_txtFind = named(new QLineEdit, "txtFind");
    m_txtFind->setClearButtonEnabled(true);
    // All persons live in this source model, and the view shows them through the case-insensitive
    // proxy. Check states belong to the source items, so options() reads m_subjects and a checked
    // pupil hidden by the current filter still gets a code.
    m_subjects = new QStandardItemModel(this);
    m_shownSubjects = new QSortFilterProxyModel(this);
    m_shownSubjects->setSourceModel(m_subjects);
    m_shownSubjects->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_lstSubjects = named(new QListView, "lstSubjects");
    m_lstSubjects->setModel(m_shownSubjects);
    m_lstSubjects->setUniformItemSizes(true); // a hundred thousand names are laid out at once
    m_chkShowResult = named(new QCheckBox(QStringLiteral("Показывать ученику &результат теста")), "chkShowResult");
    m_txtListen = named(new QLineEdit(QStringLiteral("0.0.0.0")), "txtListen");
    m_txtListen->setToolTip(QStringLiteral("0.0.0.0 — все сети этого компьютера; 127.0.0.1 — только он сам"));
    m_spnPort = named(new QSpinBox, "spnPort");
    // The range keeps the value within quint16 for options(); at 0 the spin box shows the special
    // text instead of the number, and 0 is passed on unchanged.
    m_spnPort->setRange(0, 65535);
    m_spnPort->setValue(8080);
    m_spnPort->setSpecialValueText(QStringLiteral("любой свободный"));
    m_lblSecurity = named(new QLabel, "lblSecurity");
    m_lblSecurity->setWordWrap(true);
    m_cmdStart = named(new QPushButton(QStringLiteral("&Начать сеанс")), "cmdStart");

    auto *testButtons = new QVBoxLayout;
    testButtons->addWidget(m_cmdUp);
    testButtons->addWidget(m_cmdDown);
    testButtons->addStretch();
    auto *tests = new QHBoxLayout;
    tests->addWidget(m_lstTests, 1);
    tests->addLayout(testButtons);
    auto *join = new QVBoxLayout;
    join->addWidget(m_optPersonal);
    join->addWidget(m_optSessionCode);
    auto *setup = new QFormLayout(m_fraSetup);
    setup->addRow(caption(QStringLiteral("&Тесты (отмеченные, по порядку):"), m_lstTests, "lblTests"), tests);
    setup->addRow(caption(QStringLiteral("&Класс или группа:"), m_txtGroup, "lblGroup"), m_txtGroup);
    setup->addRow(new QLabel(QStringLiteral("Как ученики входят:")), join);
    setup->addRow(caption(QStringLiteral("Найти у&ченика:"), m_txtFind, "lblFind"), m_txtFind);
    setup->addRow(caption(QStringLiteral("Ученики для &личных кодов:"), m_lstSubjects, "lblSubjects"), m_lstSubjects);
    setup->addRow(QString(), m_chkShowResult);
    auto *where = new QHBoxLayout;
    where->addWidget(m_txtListen, 1);
    where->addWidget(caption(QStringLiteral("&Порт:"), m_spnPort, "lblPort"));
    where->addWidget(m_spnPort);
    setup->addRow(caption(QStringLiteral("&Адрес сервера:"), m_txtListen, "lblListen"), where);
    setup->addRow(QString(), m_lblSecurity);
    setup->addRow(QString(), m_cmdStart);

    // The running session.
    m_fraRunning = named(new QGroupBox(QStringLiteral("Сеанс")), "fraRunning");
    m_txtAddress = named(new QLineEdit, "txtAddress");
    m_txtAddress->setReadOnly(true);
    // One enlarged bold font is shared by the address field and the code label; for example a 10
    // pt default becomes 16 pt.
    QFont big = m_txtAddress->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_txtAddress->setFont(big);
    m_lblQr = named(new QLabel, "lblQr");
    m_lblQr->setAccessibleName(QStringLiteral("QR-код адреса"));
    m_lblCode = named(new QLabel, "lblCode");
    m_lblCode->setFont(big);
    m_lblCode->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_lblEndsAt = named(new QLabel, "lblEndsAt");
    // The table starts with no rows; refreshPupils sets the row count from the participants.
    m_tblPupils = named(new QTableWidget(0, ColumnCount), "tblPupils");
    m_tblPupils->setHorizontalHeaderLabels({QStringLiteral("Ученик"), QStringLiteral("Код"), QStringLiteral("Тест"),
                                            QStringLiteral("Ответы"), QStringLiteral("Состояние")});
    m_tblPupils->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblPupils->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The codes are read off the table to a pupil who lost his slip: shown whole.
    m_tblPupils->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This per-section mode is set after the mode for all sections, so only the name column
    // stretches while the others fit their contents.
    m_tblPupils->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_tblPupils->verticalHeader()->hide();
    m_cmdPrint = named(new QPushButton(QStringLiteral("Печать &карточек…")), "cmdPrint");
    // With kExtendMinutes = 30 the button reads «Продлить на 30 минут»; cmdExtend_Click uses the
    // same constant, so the text and the action agree.
    m_cmdExtend = named(new QPushButton(QStringLiteral("Продлить на %1 минут").arg(kExtendMinutes)), "cmdExtend");
    m_cmdEnd = named(new QPushButton(QStringLiteral("&Завершить сеанс")), "cmdEnd");

    auto *shown = new QVBoxLayout;
    shown->addWidget(caption(QStringLiteral("Адрес страницы для учеников:"), m_txtAddress, "lblAddress"));
    shown->addWidget(m_txtAddress);
    shown->addWidget(m_lblCode);
    shown->addWidget(m_lblEndsAt);
    shown->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(shown, 1);
    top->addWidget(m_lblQr);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_cmdPrint);
    actions->addStretch();
    actions->addWidget(m_cmdExtend);
    actions->addWidget(m_cmdEnd);
    auto *running = new QVBoxLayout(m_fraRunning);
    running->addLayout(top);
    running->addWidget(caption(QStringLiteral("&Ученики в сеансе:"), m_tblPupils, "lblPupils"));
    running->addWidget(m_tblPupils, 1);
    running->addLayout(actions);

    m_cmdClose = named(new QPushButton(QStringLiteral("Закрыть")), "cmdClose");
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_cmdClose);
    auto *all = new QHBoxLayout;
    all->addWidget(m_fraSetup, 2);
    all->addWidget(m_fraRunning, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(all, 1);
    outer->addLayout(bottom);
    m_fraRunning->setEnabled(false);
    // Printing is disabled on its own because showRunning enables it only for personal codes,
    // separately from the running box.
    m_cmdPrint->setEnabled(false);

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &frmClass::refreshPupils);
    connect(m_cmdStart, &QPushButton::clicked, this, &frmClass::cmdStart_Click);
    connect(m_cmdEnd, &QPushButton::clicked, this, &frmClass::cmdEnd_Click);
    connect(m_cmdExtend, &QPushButton::clicked, this, &frmClass::cmdExtend_Click);
    connect(m_cmdPrint, &QPushButton::clicked, this, &frmClass::cmdPrint_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmClass::cmdClose_Click);
    connect(m_cmdUp, &QPushButton::clicked, this, &frmClass::cmdUp_Click);
    connect(m_cmdDown, &QPushButton::clicked, this, &frmClass::cmdDown_Click);
    connect(m_joinMode, &QButtonGroup::buttonToggled, this, &frmClass::joinModeChanged);
    // The search text is applied as a fixed string, not a pattern, so a typed "." or "*" matches
    // literally.
    connect(m_txtFind, &QLineEdit::textChanged, m_shownSubjects, &QSortFilterProxyModel::setFilterFixedString);
    // Escape goes through close(), and therefore through closeEvent, so a running session is not
    // ended without the question.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    // This runs after every button has been created; a push button added after this loop would not
    // get the keyboard-marks style.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setStyle(Screens::keyboardMarks());
    resize(1100, 700);
}

frmClass::~frmClass() = default;

// Clears both lists and the name hash first, so a repeated load does not duplicate entries. A
// failure to connect or to read the catalogue leaves both lists empty; a failure to read the
// persons leaves the tests already listed.
void frmClass::load()
{
    const session::SessionOptions o = options();
    // The security note comes from the same settings that start() will receive, so it describes
    // the session that would actually start.
    m_lblSecurity->setText(!o.certificateFile.isEmpty() && !o.keyFile.isEmpty()
                               ? QStringLiteral("Соединение с учениками шифруется (HTTPS): сертификат и ключ заданы в "
                                                "настройках.")
                               : QStringLiteral("Соединение с учениками не шифруется (HTTP): работайте так только в "
                                                "отдельной сети класса, без чужих устройств."));
    m_lstTests->clear();
    m_subjects->clear();
    m_testNames.clear();
    auto conn = m_ctx.session.connect();
    if (!conn) {
        m_ctx.boxes.error(this, conn.error().message);
        return;
    }
    auto tests = store::catalogueRows(conn.value());
    if (!tests) {
        m_ctx.boxes.error(this, tests.error().message);
        return;
    }
    for (auto &rs = *tests.value(); !rs.eof(); rs.moveNext()) {
        const int num = rs.field(QStringLiteral("NumTst")).toInt();
        const QString name = rs.field(QStringLiteral("NamTst")).toString();
        if (m_testNames.contains(num))
            continue; // listed twice in a catalogue edited by hand: the first row counts, as on the desktop
        m_testNames.insert(num, name);
        auto *item = new QListWidgetItem(name, m_lstTests);
        // The test number is kept in Qt::UserRole; options() reads it back from there, while the
        // visible text is only the name.
        item->setData(Qt::UserRole, num);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Selecting the first row lets Up and Down work at once, since moveTest does nothing while
    // currentRow is -1.
    if (m_lstTests->count() > 0)
        m_lstTests->setCurrentRow(0);
    auto people = store::personRows(conn.value());
    if (!people) {
        m_ctx.boxes.error(this, people.error().message);
        return;
    }
    for (auto &rs = *people.value(); !rs.eof(); rs.moveNext()) {
        // The three name parts are joined and simplified so that an empty part leaves no double
        // space: "Иванов", "Иван", "" gives "Иванов Иван".
        const QString name =
            QStringList{rs.field(QStringLiteral("Famil")).toString(), rs.field(QStringLiteral("Imya")).toString(),
                        rs.field(QStringLiteral("Otchest")).toString()}
                .join(QLatin1Char(' '))
                .simplified();
        auto *item = new QStandardItem(name);
        // The person's KoD stays in Qt::UserRole and becomes an entry of SessionOptions::subjects
        // when checked.
        item->setData(rs.field(QStringLiteral("KoD")).toInt(), Qt::UserRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_subjects->appendRow(item);
    }
    // An error the person rows report after the walk is shown here; the rows read before it remain
    // in the list.
    if (auto walked = people.value()->walkError())
        m_ctx.boxes.error(this, walked->message);
}

// Tests are collected in the list's current order, which Up and Down change, so the session gives
// them in the order shown. Subjects are gathered only in personal-code mode; with one session code
// the list stays empty whatever is checked.
session::SessionOptions frmClass::options() const
{
    session::SessionOptions o;
    for (int i = 0; i < m_lstTests->count(); ++i)
        if (m_lstTests->item(i)->checkState() == Qt::Checked)
            o.tests << Tst{m_lstTests->item(i)->data(Qt::UserRole).toInt()};
    o.groupLabel = m_txtGroup->text().simplified();
    o.mode = m_optPersonal->isChecked() ? session::JoinMode::PersonalCodes : session::JoinMode::SessionCode;
    if (o.mode == session::JoinMode::PersonalCodes)
        for (int r = 0; r < m_subjects->rowCount(); ++r)
            if (m_subjects->item(r)->checkState() == Qt::Checked)
                o.subjects << m_subjects->item(r)->data(Qt::UserRole).toInt();
    o.showResult = m_chkShowResult->isChecked();
    o.listenAddress = m_txtListen->text().trimmed();
    o.port = static_cast<quint16>(m_spnPort->value());
    const QSettings settings;
    o.certificateFile = settings.value(kCertificateSetting).toString();
    o.keyFile = settings.value(kKeySetting).toString();
    return o;
}

bool frmClass::running() const
{
    // False before the first start, after a failed start that reset the session, and once the
    // session has ended.
    return m_class && m_class->running();
}

void frmClass::joinModeChanged()
{
    // buttonToggled fires for both the button turned off and the one turned on, so this runs twice
    // per switch; it only reads the current state, so the second run changes nothing.
    const bool personal = m_optPersonal->isChecked();
    m_lstSubjects->setEnabled(personal);
    m_txtFind->setEnabled(personal);
}

void frmClass::moveTest(int by)
{
    // For example, with three tests, from = 0 and by = -1 gives to = -1 and nothing moves; from =
    // 2 and by = 1 gives to = 3, also refused.
    const int from = m_lstTests->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= m_lstTests->count())
        return;
    // takeItem and insertItem move the item itself, so its check state and stored test number
    // travel with it.
    QListWidgetItem *item = m_lstTests->takeItem(from);
    m_lstTests->insertItem(to, item);
    // Keeping the moved test current lets repeated clicks keep moving the same test.
    m_lstTests->setCurrentRow(to);
}

void frmClass::cmdUp_Click()
{
    moveTest(-1);
}

void frmClass::cmdDown_Click()
{
    moveTest(1);
}

void frmClass::cmdStart_Click()
{
    // Both checks run before any session is created, so a refused start leaves the previous
    // session, if any, untouched.
    const session::SessionOptions o = options();
    if (o.tests.isEmpty()) {
        m_ctx.boxes.error(this, QStringLiteral("Отметьте в списке хотя бы один тест."));
        return;
    }
    if (o.mode == session::JoinMode::PersonalCodes && o.subjects.isEmpty()) {
        m_ctx.boxes.error(this, QStringLiteral("Отметьте учеников, которым нужны личные коды, или выберите один код "
                                               "сеанса."));
        return;
    }
    m_refresh->stop();
    // Replacing the unique_ptr destroys the previous, already ended session; its table rows are
    // overwritten by the next refresh.
    m_class = std::make_unique<session::ClassSession>(m_ctx.session.connector());
    // The session tells from its server's threads; the table is filled here, on the window's.
    connect(m_class.get(), &session::ClassSession::participantsChanged, this, &frmClass::refreshPupils,
            Qt::QueuedConnection);
    // On failure the pointer is reset to null, so running() is false and refreshPupils returns at
    // once.
    if (auto started = m_class->start(o); !started) {
        m_class.reset();
        m_ctx.boxes.error(this, started.error().message);
        return;
    }
    showRunning();
}

void frmClass::showRunning()
{
    m_fraSetup->setEnabled(false);
    m_fraRunning->setEnabled(true);
    m_cmdEnd->setEnabled(true);
    m_cmdExtend->setEnabled(true);
    const QString address = m_class->address();
    m_txtAddress->setText(address);
    // The QR image is drawn at kQrModulePixels per module; when encoding fails the label is
    // cleared, and the address remains readable in the text field.
    if (auto qr = classroom::QrCode::encode(address)) {
        m_lblQr->setPixmap(QPixmap::fromImage(qr.value().image(kQrModulePixels)));
        m_lblQr->setAccessibleDescription(address);
        m_lblQr->show();
    } else {
        m_lblQr->clear();
    }
    const bool personal = m_class->options().mode == session::JoinMode::PersonalCodes;
    m_lblCode->setText(personal ? QStringLiteral("Личные коды — на карточках учеников")
                                : QStringLiteral("Код сеанса: ") + m_class->sessionCode());
    m_cmdPrint->setEnabled(personal);
    // The table is filled at once rather than after the first two-second tick, then the timer
    // keeps it current.
    refreshPupils();
    m_refresh->start();
    m_txtAddress->setFocus();
}

void frmClass::showEnded()
{
    // The timer stops first; a last refresh then shows the participants' states as they were at
    // the end.
    m_refresh->stop();
    refreshPupils();
    m_lblEndsAt->setText(QStringLiteral("Сеанс завершён: коды больше не действуют."));
    m_lblQr->clear();
    m_lblQr->setAccessibleDescription(QString());
    m_cmdEnd->setEnabled(false);
    m_cmdExtend->setEnabled(false);
    m_cmdPrint->setEnabled(false); // the codes are void
    // The setup box is enabled again so a new session can be started, while the table of the ended
    // session stays visible.
    m_fraSetup->setEnabled(true);
}

void frmClass::refreshPupils()
{
    if (!m_class)
        return;
    // The expiry time is updated only while the session runs, so after the end the message set by
    // showEnded stays.
    if (m_class->running())
        m_lblEndsAt->setText(QStringLiteral("Коды действуют до ") +
                             m_class->endsAt().toLocalTime().toString(QStringLiteral("HH:mm")));
    const QVector<session::Participant> people = m_class->participants();
    const QVector<Tst> &tests = m_class->options().tests;
    // Rows are matched to participants by position; existing items are reused, and their text is
    // set only when it differs, so an unchanged cell is not rewritten on each tick.
    m_tblPupils->setRowCount(int(people.size()));
    for (int r = 0; r < int(people.size()); ++r) {
        const session::Participant &p = people[r];
        const bool done = p.state == session::Participant::State::Finished;
        // With three tests, a participant at testIndex 3 (or -1) is not in a test, and the test
        // and answers cells stay empty.
        const bool inTest = !done && p.testIndex >= 0 && p.testIndex < int(tests.size());
        QString test = done ? QStringLiteral("все пройдены") : QString();
        if (inTest)
            test = m_testNames.value(numTstOf(tests[p.testIndex]), QString::number(numTstOf(tests[p.testIndex])));
        const QString answers =
            inTest && p.items > 0 ? QStringLiteral("%1 из %2").arg(p.answered).arg(p.items) : QString();
        const QStringList cells{QStringList{p.Famil, p.Imya, p.Otchest}.join(QLatin1Char(' ')).simplified(), p.code,
                                test, answers, stateText(p.state)};
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem *item = m_tblPupils->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_tblPupils->setItem(r, c, item);
            }
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
}

void frmClass::cmdEnd_Click()
{
    if (!running())
        return;
    // Cancelling leaves the session running and the window unchanged.
    if (!m_ctx.boxes.askOkCancel(this, QStringLiteral("Завершить сеанс? Коды учеников сразу перестанут действовать. "
                                                      "Ответы, данные до этого, сохранены.")))
        return;
    m_class->end();
    showEnded();
}

void frmClass::cmdExtend_Click()
{
    if (!running())
        return;
    // Refreshing right away shows the new expiry time in the label without waiting for the timer.
    m_class->extend(kExtendMinutes);
    refreshPupils();
}

void frmClass::cmdPrint_Click()
{
    // Slips exist only for personal codes; the check also keeps a click with no session from
    // reaching m_class.
    if (!m_class || m_class->options().mode != session::JoinMode::PersonalCodes)
        return;
    // When the program's printing is not available here, nothing is printed.
    if (const ChartsAndPrinting *printing = m_ctx.charts.get(this))
        classroom::printSlips(*printing, m_ctx.boxes, this, m_class->slips(), m_class->address(),
                              m_class->options().groupLabel);
}

void frmClass::cmdClose_Click()
{
    close();
}

void frmClass::closeEvent(QCloseEvent *event)
{
    // The question is skipped when no session runs or when the program's end was requested;
    // cancelling ignores the event, so the window stays open and the session keeps running.
    if (running() && !m_ctx.screens.endRequested() &&
        !m_ctx.boxes.askOkCancel(this,
                                 QStringLiteral("Идёт классный сеанс. Завершить его и закрыть окно? Коды учеников "
                                                "перестанут действовать."))) {
        event->ignore();
        return;
    }
    if (running())
        m_class->end();
    m_refresh->stop();
    event->accept();
}
