// Fuzzes the content import: any bytes in place of one content file must give a loaded content or faults
// that name their file, never a crash or a hang.
#include "BuildDb.h"
#include "CsvReader.h"
#include "testing/CatalogueCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A small content folder that loads without a fault: one test outside the scored twelve, one survey item.
struct Base {
    QTemporaryDir dir;
    Base()
    {
        require(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("questions"));
        write(dir.filePath(QStringLiteral("catalogue.csv")), "NumTst,NamTst,KolVopr,KolVar\n13,Demo,2,2\n");
        write(dir.filePath(QStringLiteral("questions/13.csv")),
              "NumTst,NumVopr,Sent,Var1,Var2\n13,1,Q1,Yes,No\n13,2,Q2,Yes,No\n");
        QByteArray ank = "Num,Resp,KolR\n0,Question,0\n";
        for (int p = 1; p <= 9; ++p)
            ank += QByteArray::number(p) + (p <= 2 ? ",Variant," : ",-,") + "0\n";
        write(dir.filePath(QStringLiteral("ank.csv")), ank);
    }
};

const char *const kFiles[] = {"catalogue.csv", "questions/13.csv", "ank.csv"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Base base;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    // The reader alone: a table whose rows all have the header's width, or one fault naming the file and line.
    auto table = content::parseCsv(bytes, QStringLiteral("fuzz.csv"));
    if (table.ok()) {
        int previous = table->headerLine;
        for (const auto &row : table->rows) {
            require(row.line > previous);
            previous = row.line;
            require(row.fields.size() == table->header.size());
        }
    } else {
        require(table.error().message.startsWith(QStringLiteral("fuzz.csv")));
    }

    // The whole import with the input in place of one of the files.
    const QString file = base.dir.filePath(QLatin1String(kFiles[data[0] % 3]));
    QFile original(file);
    require(original.open(QIODevice::ReadOnly));
    const QByteArray kept = original.readAll();
    original.close();
    write(file, bytes);
    const content::Loaded loaded = content::loadContent(base.dir.path());
    for (const QString &fault : loaded.faults)
        require(fault.contains(QLatin1String(".csv")) || fault.contains(QLatin1String("questions")));
    // Content that loads without a fault is text the screens can show, and counts they can size.
    if (loaded.faults.isEmpty()) {
        for (const content::CatalogueEntry &e : loaded.content.catalogue) {
            require(!forbiddenCharacter(e.namTst));
            require(e.kolVopr >= 1 && e.kolVopr <= kMostQuestions && e.kolVar >= 1 && e.kolVar <= kMostVariants);
        }
        for (const content::Question &q : loaded.content.questions) {
            require(!forbiddenCharacter(q.sent, true));
            for (const QString &v : q.var)
                require(!forbiddenCharacter(v));
        }
        for (const content::AnkRow &a : loaded.content.ank)
            require(!forbiddenCharacter(a.resp));
    }
    write(file, kept);
    return 0;
}
