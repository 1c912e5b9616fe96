// The questionnaire screen.
#include "frmAnk.h"

#include "shell/MessageBox.h"
#include "shell/mdlPsy.h"
#include "store/Session.h"
#include "testing/ClickLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kCaptionSingle = QStringLiteral("Анкетирование: Укажите один из вариантов ответа");
const QString kCaptionMultiple = QStringLiteral("Анкетирование: Укажите любые варианты ответов");

// Tops in twips of the selectors and labels of positions 1..9.
constexpr std::array<int, 10> kOptTop{0, 840, 1500, 2280, 2880, 3570, 4245, 4935, 5685, 6375};
constexpr std::array<int, 10> kChkTop{0, 840, 1500, 2220, 2880, 3570, 4245, 4935, 5685, 6375};
constexpr std::array<int, 10> kLblTop{0, 870, 1545, 2265, 2940, 3615, 4305, 4995, 5760, 6465};

QRect twips(int left, int top, int width, int height)
{
    return {Screens::twipsToPixelsX(left), Screens::twipsToPixelsY(top), Screens::twipsToPixelsX(width),
            Screens::twipsToPixelsY(height)};
}

QFont arial(double points, bool boldItalic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(boldItalic);
    f.setItalic(boldItalic);
    return f;
}

void paint(QWidget *w, const QColor &background, const QColor &text = Qt::black)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

frmAnk::frmAnk(store::Session &session) : Screen("frmAnk", QString(), 11610, 7815, true), m_session(session)
{
    paint(this, QColor(128, 255, 255));
    setFont(arial(12, false));

    m_lblTit = new QLabel(this);
    m_lblTit->setObjectName(QStringLiteral("lblTit"));
    m_lblTit->setGeometry(twips(60, 120, 11475, 495));
    m_lblTit->setAlignment(Qt::AlignCenter);
    m_lblTit->setWordWrap(true);
    m_lblTit->setFont(arial(12, true));
    paint(m_lblTit, Qt::white, QColor(0, 0, 255));

    m_optGroup = new QButtonGroup(this);
    m_optGroup->setExclusive(true);
    for (int p = 1; p <= ank::kPositions; ++p) {
        auto *opt = new QRadioButton(this);
        opt->setObjectName(QStringLiteral("OptA_%1").arg(p));
        opt->setGeometry(twips(120, kOptTop[p], 300, 300));
        m_optGroup->addButton(opt, p);
        m_OptA[p] = opt;

        auto *chk = new QCheckBox(this);
        chk->setObjectName(QStringLiteral("ChkA_%1").arg(p));
        chk->setGeometry(twips(120, kChkTop[p], p == ank::kPositions ? 225 : 300, 300));
        m_ChkA[p] = chk;

        auto *lbl = new ClickLabel(QString(), this);
        lbl->setObjectName(QStringLiteral("lblA_%1").arg(p));
        lbl->setGeometry(twips(480, kLblTop[p], 11040, 420));
        lbl->setFont(arial(11.25, true));
        paint(lbl, Qt::white);
        connect(lbl, &ClickLabel::clicked, this, [this, p] { lblA_Click(p); });
        m_lblA[p] = lbl;
    }

    m_cmdNext = new QPushButton(QStringLiteral("Далее"), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdNext->setGeometry(twips(9600, 7260, 1935, 375));
    m_cmdNext->setFont(arial(11.25, true));
    connect(m_cmdNext, &QPushButton::clicked, this, &frmAnk::cmdNext_Click);
}

Screen::LoadResult frmAnk::load()
{
    centre();
    auto conn = m_session.open(mdlPsy());
    if (!conn) {
        Msg::error(this, conn.error().message);
        return LoadResult::Refused;
    }
    auto survey = ank::AnkSurvey::load(conn.value());
    if (!survey) {
        Msg::error(this, survey.error().message);
        return LoadResult::Refused;
    }
    // A table too short for one whole item has nothing to ask, as an empty one.
    if (survey->itemCount() == 0) {
        Msg::error(this, QStringLiteral("В базе данных нет записей в таблице Ank"));
        return LoadResult::Refused;
    }
    m_survey = std::move(survey.value());
    m_ib = 1;
    showItem();
    return LoadResult::Ready;
}

void frmAnk::showItem()
{
    m_item = m_survey->item(m_ib);
    m_optGroup->setExclusive(false);
    for (int p = 1; p <= ank::kPositions; ++p) {
        m_OptA[p]->hide();
        m_ChkA[p]->hide();
        m_lblA[p]->hide();
        m_OptA[p]->setChecked(false);
        m_ChkA[p]->setChecked(false);
    }
    m_optGroup->setExclusive(true);

    m_lblTit->setText(m_item.question);
    const bool single = m_item.kind == ank::ItemKind::Single;
    setWindowTitle(single ? kCaptionSingle : kCaptionMultiple);
    for (int p = 1; p <= ank::kPositions; ++p) {
        const ank::Variant &v = m_item.positions[p];
        if (!v.offered)
            continue;
        QAbstractButton *selector = single ? static_cast<QAbstractButton *>(m_OptA[p]) : m_ChkA[p];
        selector->setAccessibleName(v.text);
        selector->show();
        m_lblA[p]->setText(v.text);
        m_lblA[p]->setBuddy(selector);
        m_lblA[p]->show();
    }
}

void frmAnk::cmdNext_Click()
{
    if (!m_survey || m_ib < 1)
        return;
    const bool single = m_item.kind == ank::ItemKind::Single;
    QList<int> chosen;
    for (int p = 1; p <= ank::kPositions; ++p) {
        const bool on = single ? m_OptA[p]->isChecked() : m_ChkA[p]->isChecked();
        if (on && m_item.positions[p].offered)
            chosen << p;
    }
    if (single && chosen.isEmpty() && m_item.anyOffered()) {
        Msg::error(this, QStringLiteral("Укажите один из вариантов ответов!"), QStringLiteral("Требуется ответ"));
        return;
    }
    if (single && chosen.size() > 1)
        chosen = {chosen.last()};
    if (!m_survey->answer(m_ib, chosen))
        return;

    if (m_ib != m_survey->itemCount()) {
        ++m_ib;
        showItem();
        return;
    }
    finish();
}

void frmAnk::finish()
{
    // The database is opened anew for writing, so that a retry after a failure starts afresh.
    auto conn = m_session.open(mdlPsy());
    store::Result<void> saved = conn ? m_survey->save(conn.value()) : store::Result<void>(conn.error());
    if (!saved) {
        // Nothing was written; the answers stay, and "Далее" on this item tries again.
        Msg::error(this, saved.error().message + QStringLiteral("\n\nОтветы анкеты не записаны. "
                                                                "Нажмите «Далее», чтобы повторить попытку."));
        emit saveFailed();
        return;
    }
    emit finished();
}

void frmAnk::leave()
{
    emit finished();
}

void frmAnk::lblA_Click(int index)
{
    if (index < 1 || index > ank::kPositions || !m_item.positions[index].offered)
        return;
    if (m_item.kind == ank::ItemKind::Single)
        m_OptA[index]->click();
    else
        m_ChkA[index]->click();
}

void frmAnk::keyPressEvent(QKeyEvent *event)
{
    // Enter answers with the default button, whichever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_cmdNext->click();
        return;
    }
    Screen::keyPressEvent(event);
}
