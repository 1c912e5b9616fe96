// The test-selection screen.
#include "frmVybTst.h"

#include "base/mdlPsy.h"
#include "portrait/PortraitPrinter.h"
#include "store/Session.h"
#include "testing/ClickLabel.h"
#include "testing/TestRun.h"
#include "ui/ChartsAndPrinting.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"
#include "ui/WindowLayout.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kRepeatTitle = QStringLiteral("Психологическое тестирование");

using layout::create;

// The labels act as buttons: framed, reached by Tab.
constexpr layout::Look kLabelButton(Qt::Alignment align)
{
    return {.align = align | Qt::AlignVCenter, .flags = layout::Boxed | layout::TabFocus};
}

// The catalogue fills the screen above one row of labels and buttons.
constexpr layout::Control kControls[] = {
    {"List1", create<QListWidget>, {}, 120, 120, -120, -1080, {.accessibleName = u"Укажите психологический тест"}},
    {"Label1", create<ClickLabel>, u" Печатать", 120, -700, 1300, 450, kLabelButton(Qt::AlignHCenter)},
    {"lblPsyPp", create<ClickLabel>, u" Психологический портрет", 1420, -700, 2900, 450, kLabelButton(Qt::AlignLeft)},
    {"Label2", create<ClickLabel>, u"Смотреть", 4320, -700, 1300, 450, kLabelButton(Qt::AlignHCenter)},
    {"cmdBack", create<QPushButton>, u"Назад", 6200, -700, 1500, 450},
    {"cmdNext", create<QPushButton>, u"Дальше", 7900, -700, 1500, 450},
    {"cmdExit", create<QPushButton>, u"Выход", 9600, -700, 1500, 450},
};

} // namespace

frmVybTst::frmVybTst(const ScreenContext &ctx)
    : Screen("frmVybTst", QStringLiteral("Выбирите психологический тест"), 11685, 6510, true), m_ctx(ctx),
      m_session(ctx.session)
{
    const layout::Controls c = layout::apply(this, kControls);
    m_List1 = c.get<QListWidget>("List1");
    m_Label1 = c.get<ClickLabel>("Label1");
    m_lblPsyPp = c.get<ClickLabel>("lblPsyPp");
    m_Label2 = c.get<ClickLabel>("Label2");
    m_cmdBack = c.get<QPushButton>("cmdBack");
    m_cmdNext = c.get<QPushButton>("cmdNext");
    m_cmdExit = c.get<QPushButton>("cmdExit");
    layout::setTabOrder(c, {"List1", "cmdNext", "cmdBack", "cmdExit", "Label1", "lblPsyPp", "Label2"});
    m_List1->setToolTip(QStringLiteral("Укажите психологический тест"));

    m_List1->installEventFilter(this);
    connect(m_List1, &QListWidget::itemDoubleClicked, this, &frmVybTst::List1_DblClick);
    // The mouse and the keys move the selection and the cursor together; an assistive tool selects a line without
    // moving the cursor, and the test that starts is the line under the cursor.
    connect(m_List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmVybTst::List1_SelectionChanged);
    connect(m_List1->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmVybTst::List1_CurrentChanged);
    connect(m_Label1, &ClickLabel::clicked, this, &frmVybTst::Label1_Click);
    connect(m_lblPsyPp, &ClickLabel::clicked, this, &frmVybTst::lblPsyPp_Click);
    connect(m_Label2, &ClickLabel::clicked, this, &frmVybTst::Label2_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmVybTst::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmVybTst::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmVybTst::cmdExit_Click);
}

Screen::LoadResult frmVybTst::load()
{
    centre();
    m_List1->clear();
    m_catalogue.clear();
    // The windows keep painting while the server is awaited, and the wait can be cancelled: the list stays empty.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), m_ctx.state);
    auto rows = conn ? waiting::run<QVector<CatalogueRow>>(this, QStringLiteral("Чтение списка тестов…"), conn.value(),
                                                           [&conn] { return loadCatalogue(conn.value()); })
                     : store::Result<QVector<CatalogueRow>>(conn.error());
    if (!rows) {
        // The screen stays, with an empty list: "Назад" and "Выход" work as ever.
        m_ctx.boxes.error(this, rows.error().message);
        return LoadResult::Ready;
    }
    m_catalogue = rows.value();
    QStringList lines;
    lines.reserve(m_catalogue.size());
    for (const CatalogueRow &row : m_catalogue)
        lines.append(catalogueLine(row));
    m_List1->addItems(lines);
    if (m_List1->count() > 0)
        m_List1->setCurrentRow(0);
    m_List1->setFocus();
    return LoadResult::Ready;
}

void frmVybTst::choose()
{
    const QListWidgetItem *selected = m_List1->currentItem();
    if (!selected) // an empty catalogue: there is nothing to start
        return;
    const auto row = matchCatalogueLine(m_catalogue, selected->text());
    if (!row) {
        m_ctx.boxes.error(this, QStringLiteral("Выберите психологический тест из списка!"));
        return;
    }
    emit testChosen(*row);
}

bool frmVybTst::prepareTest(const CatalogueRow &row)
{
    MdlPsy &state = m_ctx.state;
    state.NamTst = row.NamTst;
    state.NumTst = row.NumTst;
    state.KolVopr = row.KolVopr;
    state.KolVar = row.KolVar;

    // A test whose catalogue row or questions do not fit its scoring would give a wrong result, and counts out of
    // bounds would size the arrays beyond reason: it does not start, and nothing is sized by its row before the check.
    m_session.drop();
    const auto conn = m_session.hold(waiting::connect(this, m_session.connector()), state);
    if (!conn) {
        m_ctx.boxes.error(this, conn.error().message);
        return false;
    }
    if (auto fits = waiting::run<void>(this, QStringLiteral("Проверка теста в базе данных…"), conn.value(),
                                       [&conn, &row] { return checkCatalogueRow(conn.value(), row); });
        !fits) {
        m_ctx.boxes.error(this, fits.error().message);
        return false;
    }
    state.arrays = TestArrays::create(state.KolVopr, state.KolVar);
    return startCurrentTest(
        state, [this](const QString &question) { return m_ctx.boxes.askOkCancel(this, question, kRepeatTitle); });
}

void frmVybTst::cmdNext_Click()
{
    choose();
}

void frmVybTst::List1_DblClick()
{
    choose();
}

void frmVybTst::List1_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        choose();
}

void frmVybTst::List1_SelectionChanged(const QItemSelection &added)
{
    keepOneLineChosen(added);
}

void frmVybTst::keepOneLineChosen(const QItemSelection &added)
{
    QItemSelectionModel *lines = m_List1->selectionModel();
    const QModelIndex current = lines->currentIndex();
    if (!lines->hasSelection()) {
        // One line stays chosen, as in a list box: a line deselected alone is selected again.
        if (current.isValid())
            lines->select(current, QItemSelectionModel::Select);
        return;
    }
    // The line selected last is the chosen one, the only one selected and the one under the cursor.
    const QModelIndexList chosen = added.indexes();
    if (!chosen.isEmpty() && (chosen.last() != current || lines->selectedIndexes().size() > 1))
        lines->setCurrentIndex(chosen.last(), QItemSelectionModel::ClearAndSelect);
}

void frmVybTst::List1_CurrentChanged()
{
    selectLineUnderCursor();
}

void frmVybTst::selectLineUnderCursor()
{
    QItemSelectionModel *lines = m_List1->selectionModel();
    const QModelIndex current = lines->currentIndex();
    if (current.isValid() && !lines->isSelected(current))
        lines->select(current, QItemSelectionModel::ClearAndSelect);
}

bool frmVybTst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_List1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            List1_KeyPress(13);
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void frmVybTst::cmdBack_Click()
{
    emit back();
}

void frmVybTst::leave()
{
    cmdBack_Click();
}

void frmVybTst::Label1_Click()
{
    printPortrait();
}

void frmVybTst::printPortrait()
{
    // The portrait of the current subject, on the default printer or as a PDF the user is told about;
    // the screen stays as it is.
    if (const ChartsAndPrinting *charts = m_ctx.charts.get(this))
        charts->printPortrait(m_ctx, this);
}

void frmVybTst::Label2_Click()
{
    openPortrait();
}

void frmVybTst::openPortrait()
{
    emit portraitRequested();
}

void frmVybTst::lblPsyPp_Click()
{
    // A caption that looks like the other labels; it does nothing.
}

void frmVybTst::cmdExit_Click()
{
    emit exitRequested();
}
