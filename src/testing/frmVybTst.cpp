// The test-selection screen.
#include "frmVybTst.h"

#include "portrait/PortraitPrinter.h"
#include "shell/MessageBox.h"
#include "shell/mdlPsy.h"
#include "store/Session.h"
#include "testing/ClickLabel.h"
#include "testing/TestRun.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kRepeatTitle = QStringLiteral("Психологическое тестирование");

int tx(int twips)
{
    return Screens::twipsToPixelsX(twips);
}

int ty(int twips)
{
    return Screens::twipsToPixelsY(twips);
}

} // namespace

frmVybTst::frmVybTst(store::Session &session)
    : Screen("frmVybTst", QStringLiteral("Выбирите психологический тест"), 11685, 6510, true), m_session(session)
{
    m_List1 = new QListWidget(this);
    m_List1->setObjectName(QStringLiteral("List1"));
    m_List1->setToolTip(QStringLiteral("Укажите психологический тест"));
    m_List1->setAccessibleName(QStringLiteral("Укажите психологический тест"));
    m_List1->setGeometry(tx(120), ty(120), width() - tx(240), height() - ty(1200));
    m_List1->installEventFilter(this);
    connect(m_List1, &QListWidget::itemDoubleClicked, this, &frmVybTst::List1_DblClick);
    // The mouse and the keys move the selection and the cursor together; an assistive tool selects a line without
    // moving the cursor, and the test that starts is the line under the cursor.
    connect(m_List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmVybTst::List1_SelectionChanged);
    connect(m_List1->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmVybTst::List1_CurrentChanged);

    const int bottom = height() - ty(700);
    auto label = [this, bottom](const char *name, const QString &text, int x, int w, Qt::Alignment align) {
        auto *l = new ClickLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setFocusPolicy(Qt::TabFocus);
        l->setGeometry(tx(x), bottom, tx(w), ty(450));
        return l;
    };
    m_Label1 = label("Label1", QStringLiteral(" Печатать"), 120, 1300, Qt::AlignHCenter);
    m_lblPsyPp = label("lblPsyPp", QStringLiteral(" Психологический портрет"), 1420, 2900, Qt::AlignLeft);
    m_Label2 = label("Label2", QStringLiteral("Смотреть"), 4320, 1300, Qt::AlignHCenter);
    connect(m_Label1, &ClickLabel::clicked, this, &frmVybTst::Label1_Click);
    connect(m_lblPsyPp, &ClickLabel::clicked, this, &frmVybTst::lblPsyPp_Click);
    connect(m_Label2, &ClickLabel::clicked, this, &frmVybTst::Label2_Click);

    auto button = [this, bottom](const char *name, const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(tx(x), bottom, tx(1500), ty(450));
        return b;
    };
    m_cmdBack = button("cmdBack", QStringLiteral("Назад"), 6200);
    m_cmdNext = button("cmdNext", QStringLiteral("Дальше"), 7900);
    m_cmdExit = button("cmdExit", QStringLiteral("Выход"), 9600);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmVybTst::cmdBack_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmVybTst::cmdNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmVybTst::cmdExit_Click);

    const QList<QWidget *> tabOrder{m_List1, m_cmdNext, m_cmdBack, m_cmdExit, m_Label1, m_lblPsyPp, m_Label2};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

Screen::LoadResult frmVybTst::load()
{
    centre();
    m_List1->clear();
    m_catalogue.clear();
    auto conn = m_session.open(mdlPsy());
    auto rows = conn ? loadCatalogue(conn.value()) : store::Result<QVector<CatalogueRow>>(conn.error());
    if (!rows) {
        // The screen stays, with an empty list: "Назад" and "Выход" work as ever.
        Msg::error(this, rows.error().message);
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
        Msg::error(this, QStringLiteral("Выберите психологический тест из списка!"));
        return;
    }
    emit testChosen(*row);
}

bool frmVybTst::prepareTest(const CatalogueRow &row)
{
    MdlPsy &state = mdlPsy();
    state.NamTst = row.NamTst;
    state.NumTst = row.NumTst;
    state.KolVopr = row.KolVopr;
    state.KolVar = row.KolVar;

    // A test whose catalogue row or questions do not fit its scoring would give a wrong result, and counts out of
    // bounds would size the arrays beyond reason: it does not start, and nothing is sized by its row before the check.
    auto conn = m_session.open(state);
    if (!conn) {
        Msg::error(this, conn.error().message);
        return false;
    }
    if (auto fits = checkCatalogueRow(conn.value(), row); !fits) {
        Msg::error(this, fits.error().message);
        return false;
    }
    state.arrays = TestArrays::create(state.KolVopr, state.KolVar);
    return startCurrentTest(state,
                            [this](const QString &question) { return Msg::askOkCancel(this, question, kRepeatTitle); });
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
    // The portrait of the current subject, on the default printer or as a PDF the user is told about;
    // the screen stays as it is.
    PrintPortrait(this);
}

void frmVybTst::Label2_Click()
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
