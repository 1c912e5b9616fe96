// In-process figures at size: the subject list, choosing and adding a subject, answering a test, the portrait, its
// profile charts on screen and on paper.
// Usage: evrimo-bench --evrimo_dir=DIR [--evrimo_server=URL] [Google Benchmark flags]
// DIR holds n1000/BDPsy.mdb and n100000/BDPsy.mdb (bench/run.sh makes them); they are only read, the benchmarks
// that write work on copies. URL names a server database holding the same 100,000 subjects, for the two walks
// on the server (BM_*Server).
#include "app/AppContext.h"
#include "app/ScreenFlow.h"
#include "base/mdlPsy.h"
#include "portrait/LinkedChartsAndPrinting.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PrintedPortrait.h"
#include "portrait/frmPsyP.h"
#include "registration/SubjectRecord.h"
#include "registration/frmRegPerson.h"
#include "scoring/Scoring.h"
#include "store/Persons.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Session.h"
#include "store/Store.h"
#include "testing/frmPsy.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

QString g_dir;    // the folder of the generated databases
QString g_server; // the server database of 100,000 subjects, when given
// The program's context, its database session and screen flow, made in main() once the application exists.
AppContext *g_context = nullptr;
store::Session *g_session = nullptr;
ScreenFlow *g_flow = nullptr;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

QString sizeDir(int n)
{
    return g_dir + QStringLiteral("/n") + QString::number(n);
}

// Makes the folder of a database the working directory, as the program runs from it.
bool enter(benchmark::State &state, const QString &dir)
{
    if (!QFileInfo::exists(dir + QStringLiteral("/BDPsy.mdb"))) {
        state.SkipWithError(("no database in " + dir.toStdString()).c_str());
        return false;
    }
    QDir::setCurrent(dir);
    g_context->state = MdlPsy{};
    g_session->overrideLocation({});
    g_session->loadDbSettings();
    g_context->boxes.clearShown();
    return true;
}

// Points the session at the server database, as "--database URL" would.
bool enterServer(benchmark::State &state)
{
    if (g_server.isEmpty()) {
        state.SkipWithError("no --evrimo_server=URL given");
        return false;
    }
    g_context->state = MdlPsy{};
    g_session->overrideLocation(g_server);
    g_session->loadDbSettings();
    g_context->boxes.clearShown();
    return true;
}

// A box shown during a benchmark is a failure of the program, not a figure.
bool noMessages(benchmark::State &state)
{
    if (g_context->boxes.shown().empty())
        return true;
    state.SkipWithError(g_context->boxes.shown().front().text.toStdString().c_str());
    return false;
}

// A scratch copy of a generated database, the working directory while it lives.
class ScratchCopy {
public:
    explicit ScratchCopy(int n)
    {
        QFile::copy(sizeDir(n) + QStringLiteral("/BDPsy.mdb"), m_dir.filePath(QStringLiteral("BDPsy.mdb")));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_session->drop();
}

// "Найти в списке": the list of stored subjects read, sorted and put into Cbo4.
void findInList(benchmark::State &state, int n)
{
    auto *reg = g_flow->show<frmRegPerson>();
    auto *cbo = reg->findChild<QComboBox *>(QStringLiteral("Cbo4"));
    for (auto _ : state) {
        reg->cmdFind_Click();
        benchmark::DoNotOptimize(cbo->count());
    }
    if (noMessages(state) && cbo->count() != n)
        state.SkipWithError("Cbo4 does not hold every subject");
    state.counters["lines"] = cbo->count();
    closeAll();
}

void BM_FindInList(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    if (enter(state, sizeDir(n)))
        findInList(state, n);
}
BENCHMARK(BM_FindInList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindInListServer(benchmark::State &state)
{
    if (enterServer(state))
        findInList(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FindInListServer)->Arg(100000)->Unit(benchmark::kMillisecond);

// The part of "Найти в списке" below the window: the lines read from Person and sorted.
void BM_SubjectLines(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    if (!enter(state, sizeDir(n)))
        return;
    for (auto _ : state) {
        auto lines = registration::storedSubjectLines(*g_session, g_context->state);
        if (!lines) {
            state.SkipWithError(lines.error().message.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(lines->size());
        g_session->drop();
    }
}
BENCHMARK(BM_SubjectLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// "Дальше" in list mode: the last matching Person row and its scores. The subject chosen is the last one stored,
// so a walk that stopped early would not be cheaper than one that reads every row.
void chooseStored(benchmark::State &state)
{
    QString line;
    {
        auto conn = g_session->open(g_context->state);
        auto last = store::lastPersonRow(conn.value());
        if (!last || last.value()->eof()) {
            state.SkipWithError("no subject");
            return;
        }
        const store::Recordset &q = *last.value();
        line = registration::subjectLine(q.field(QStringLiteral("Famil")).toString(),
                                         q.field(QStringLiteral("Imya")).toString(),
                                         q.field(QStringLiteral("Otchest")).toString());
    }
    for (auto _ : state) {
        auto chosen = registration::chooseStoredSubject(*g_session, g_context->state, line);
        if (!chosen) {
            state.SkipWithError(chosen.error().message.toStdString().c_str());
            break;
        }
        g_session->drop();
    }
    state.counters["KoD"] = g_context->state.KoD;
}
void BM_ChooseStored(benchmark::State &state)
{
    if (enter(state, sizeDir(static_cast<int>(state.range(0)))))
        chooseStored(state);
}
BENCHMARK(BM_ChooseStored)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChooseStoredServer(benchmark::State &state)
{
    if (enterServer(state))
        chooseStored(state);
}
BENCHMARK(BM_ChooseStoredServer)->Arg(100000)->Unit(benchmark::kMillisecond);

// "Дальше" for a new subject: its Person row and its row of zero scores, stored together.
void BM_AddSubject(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    if (!enter(state, sizeDir(n)))
        return;
    ScratchCopy copy(n);
    QDir::setCurrent(copy.path());
    const registration::SubjectEntry entry{QStringLiteral("Новиков"),
                                           QStringLiteral("Илья"),
                                           QStringLiteral("Сергеевич"),
                                           QStringLiteral("М"),
                                           QStringLiteral("Студент 1 - 3 курса"),
                                           QStringLiteral("18 - 20 лет"),
                                           QStringLiteral("Техническое")};
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        registration::PendingRegistration pending; // each pass registers a further pupil
        auto added = registration::registerNewSubject(*g_session, g_context->state, entry, today, pending);
        if (!added) {
            state.SkipWithError(added.error().message.toStdString().c_str());
            break;
        }
        g_session->drop();
    }
    QDir::setCurrent(g_dir);
}
BENCHMARK(BM_AddSubject)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sets the shared state as test selection leaves it for catalogue test `numTst`.
void chooseTest(int numTst, const QString &name, int kolVopr, int kolVar)
{
    MdlPsy &s = g_context->state;
    s.NumTst = numTst;
    s.NamTst = name;
    s.KolVopr = kolVopr;
    s.KolVar = kolVar;
    s.arrays = TestArrays::create(kolVopr, kolVar);
}

// A whole MMPI answered by keys on the test screen, scored and stored (the screen's load step not counted), with
// each answer's handler time. The time of the benchmark is the whole run; the counters give the per-answer figures.
void BM_MmpiByKeys(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    if (!enter(state, sizeDir(n)))
        return;
    ScratchCopy copy(n);
    QDir::setCurrent(copy.path());
    registration::PendingRegistration pending;
    if (auto added = registration::registerNewSubject(*g_session, g_context->state,
                                                      {QStringLiteral("Орлова"),
                                                       QStringLiteral("Анна"),
                                                       QStringLiteral("Петровна"),
                                                       QStringLiteral("Ж"),
                                                       {},
                                                       {},
                                                       {}},
                                                      QDate::currentDate(), pending);
        !added) {
        state.SkipWithError(added.error().message.toStdString().c_str());
        return;
    }
    constexpr int kItems = 566;
    std::vector<double> perAnswer;
    perAnswer.reserve(static_cast<size_t>(kItems) * 20);
    for (auto _ : state) {
        chooseTest(6, QStringLiteral("Тест MMPI (многостороннее исследование личности)"), kItems, 2);
        auto *psy = g_flow->show<frmPsy>();
        QCoreApplication::processEvents();
        if (!psy->inProgress()) {
            state.SkipWithError("the test screen did not start the run");
            break;
        }
        const auto start = Clock::now();
        for (int i = 1; i <= kItems; ++i) {
            const auto t0 = Clock::now();
            QTest::keyClick(psy, (i % 3 == 0) ? '2' : '1');
            perAnswer.push_back(seconds(t0, Clock::now()));
            QCoreApplication::processEvents(); // the screen repaints between two answers, as it does for a user
        }
        const auto end = Clock::now();
        state.SetIterationTime(seconds(start, end));
        if (!psy->run() || !psy->run()->saved()) {
            state.SkipWithError("the result was not stored");
            break;
        }
        closeAll();
    }
    noMessages(state);
    if (!perAnswer.empty()) {
        std::sort(perAnswer.begin(), perAnswer.end());
        state.counters["answer_median_ms"] = perAnswer[perAnswer.size() / 2] * 1e3;
        state.counters["answer_p99_ms"] = perAnswer[perAnswer.size() * 99 / 100] * 1e3;
        state.counters["answer_max_ms"] = perAnswer.back() * 1e3;
    }
    closeAll();
    QDir::setCurrent(g_dir);
}
BENCHMARK(BM_MmpiByKeys)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A finished MMPI run's values stored, as the test screen stores them: into the subject's scores row alone
// (BM_SaveScores), or with the run's row beside it in the same transaction (BM_SaveRun). Each on a scratch copy.
QVector<qint16> mmpiAnswers()
{
    QVector<qint16> answers;
    for (int i = 1; i <= 566; ++i)
        answers << static_cast<qint16>(i % 3 == 0 ? 2 : 1);
    return answers;
}

QVector<std::pair<Sc, Score>> mmpiRecord(const QVector<qint16> &answers)
{
    TestArrays arrays = TestArrays::create(566, 2);
    for (int i = 1; i <= 566; ++i)
        arrays.Otv[i] = answers[i - 1];
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(Tst::Mmpi, pass);
    return resultRecord(Tst::Mmpi, scores, pass.AzL);
}

void saveBenchmark(benchmark::State &state, bool withRun)
{
    const int n = static_cast<int>(state.range(0));
    if (!enter(state, sizeDir(n)))
        return;
    ScratchCopy copy(n);
    auto conn = store::Connection::openFile(copy.path() + QStringLiteral("/BDPsy.mdb"));
    if (!conn) {
        state.SkipWithError(conn.error().message.toStdString().c_str());
        return;
    }
    const QVector<qint16> answers = mmpiAnswers();
    const auto record = mmpiRecord(answers);
    const QDateTime start(QDate(2026, 12, 13), QTime(9, 0), QTimeZone::utc());
    qint64 i = 0;
    for (auto _ : state) {
        const qint32 kod = static_cast<qint32>(1 + i % n);
        bool ok = false;
        if (withRun) {
            const QDateTime finished = start.addSecs(i);
            ok = store::saveRun(conn.value(), {0,
                                               kod,
                                               6,
                                               finished.addSecs(-1800),
                                               finished,
                                               QStringLiteral("Класс-1"),
                                               answers,
                                               keyVersionOf(Tst::Mmpi),
                                               record,
                                               {},
                                               {},
                                               {}})
                     .ok();
        } else {
            ok = store::saveTestScores(conn.value(), kod, record).ok();
        }
        if (!ok) {
            state.SkipWithError("the result was not stored");
            break;
        }
        ++i;
    }
    QDir::setCurrent(g_dir);
}

void BM_SaveScores(benchmark::State &state)
{
    saveBenchmark(state, false);
}
BENCHMARK(BM_SaveScores)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveRun(benchmark::State &state)
{
    saveBenchmark(state, true);
}
BENCHMARK(BM_SaveRun)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scores of a subject who took all twelve tests: every value set, none at the edges.
ScoreSet allTestsTaken()
{
    ScoreSet s;
    int i = 0;
    for (const auto &c : scoreColumns()) {
        const double v = 0.05 + 0.9 * ((i * 37) % 100) / 100.0;
        s[c.id] = c.single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
        ++i;
    }
    return s;
}

void setSubjectWithAllTests()
{
    MdlPsy &s = g_context->state;
    s.KoD = 1;
    s.Famil = QStringLiteral("Соколова");
    s.Imya = QStringLiteral("Мария");
    s.Otchest = QStringLiteral("Андреевна");
    s.scores = allTestsTaken();
}

// "Смотреть": the portrait screen loaded, shown and painted once.
void BM_PortraitOpen(benchmark::State &state)
{
    g_context->state = MdlPsy{};
    setSubjectWithAllTests();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto *p = g_flow->show<frmPsyP>();
        QCoreApplication::processEvents();
        state.SetIterationTime(seconds(start, Clock::now()));
        benchmark::DoNotOptimize(p->KePage());
        closeAll();
    }
}
BENCHMARK(BM_PortraitOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// " Печатать" without a printer: the document of a subject with all twelve tests written as a PDF file.
void BM_PortraitPdf(benchmark::State &state)
{
    g_context->state = MdlPsy{};
    setSubjectWithAllTests();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.pdf"));
    for (auto _ : state) {
        const QStringList lines = printedPortrait(g_context->state, QDate::currentDate());
        if (!writePortraitPdf(lines, path)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
        QFile::remove(path);
    }
}
BENCHMARK(BM_PortraitPdf)->Unit(benchmark::kMillisecond);

// The processor time of this thread so far: a busy machine does not stretch it as it stretches the clock.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The tab "Профили" chosen on the open portrait of a subject with every test, until it is painted with the charts
// of its first screen; the portrait's own opening is not counted. Counters: cpu_ms, the processor time of the same;
// all_ms, until the charts below the first screen, drawn one per event afterwards, are all drawn as well.
void BM_PortraitProfilesTab(benchmark::State &state)
{
    g_context->state = MdlPsy{};
    setSubjectWithAllTests();
    const auto allDrawn = [](const QWidget *tab) {
        const auto views = tab->findChildren<QChartView *>();
        return !views.isEmpty() && std::all_of(views.begin(), views.end(),
                                               [](const QChartView *v) { return !v->chart()->objectName().isEmpty(); });
    };
    std::vector<double> all, cpu;
    for (auto _ : state) {
        auto *p = g_flow->show<frmPsyP>();
        QCoreApplication::processEvents();
        auto *tabs = p->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        auto *tab = p->findChild<QWidget *>(QStringLiteral("tabProf"));
        const auto start = Clock::now();
        const double startCpu = threadCpuMs();
        tabs->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        p->repaint();
        state.SetIterationTime(seconds(start, Clock::now()));
        cpu.push_back(threadCpuMs() - startCpu);
        while (!allDrawn(tab))
            QCoreApplication::processEvents();
        all.push_back(seconds(start, Clock::now()) * 1000);
        closeAll();
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["all_ms"] = median(all);
    state.counters["cpu_ms"] = median(cpu);
}
BENCHMARK(BM_PortraitProfilesTab)->UseManualTime()->Unit(benchmark::kMillisecond);

// " Печатать" without a printer, with the profile charts after the text: the counter is the file's size.
void BM_PortraitPdfWithCharts(benchmark::State &state)
{
    g_context->state = MdlPsy{};
    setSubjectWithAllTests();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.pdf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QStringList lines = printedPortrait(g_context->state, QDate::currentDate());
        if (!writePortraitPdf(lines, path, chartPagesOf(g_context->state.scores))) {
            state.SkipWithError("the PDF was not written");
            break;
        }
        bytes = QFileInfo(path).size();
        QFile::remove(path);
    }
    state.counters["kib"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PortraitPdfWithCharts)->Unit(benchmark::kMillisecond);

// The offscreen platform warns about every raise() and size hint; the figures are what matters here.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        constexpr const char *kDirFlag = "--evrimo_dir=";
        constexpr const char *kServerFlag = "--evrimo_server=";
        if (std::strncmp(argv[i], kDirFlag, std::strlen(kDirFlag)) == 0)
            g_dir = QDir(QString::fromLocal8Bit(argv[i] + std::strlen(kDirFlag))).absolutePath();
        else if (std::strncmp(argv[i], kServerFlag, std::strlen(kServerFlag)) == 0)
            g_server = QString::fromLocal8Bit(argv[i] + std::strlen(kServerFlag));
        else {
            std::fprintf(stderr,
                         "unknown argument: %s\nusage: evrimo-bench --evrimo_dir=DIR [--evrimo_server=URL] "
                         "[benchmark flags]\n",
                         argv[i]);
            return 2;
        }
    }
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    LinkedChartsAndPrinting charts;
    AppContext context(journal::Journal::standardDirectory(), &charts);
    context.boxes.answerInstead(); // a box would wait for a hand that is not there; any box shown fails its benchmark
    ScreenFlow flow(context.screenContext());
    g_context = &context;
    g_session = &context.session;
    g_flow = &flow;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
