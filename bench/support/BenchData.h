#pragma once

// Generated account sets for the benchmarks.
#include "data/Database.h"
#include "data/Session.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qimora::bench {

// How big a generated shop is. Everything is made from a fixed seed: the same sizes give the
// same rows on every run.
struct BenchShopSize {
    int articles = 100000;      // bm_sp, in 100 categories of bm_splb (two levels)
    int storedLines = 1000000;  // approved documents' lines, half purchases (rkd), half sales (xsd)
    int customers = 1000;       // bm_kh
    int suppliers = 200;        // bm_ghs
    int linesPerDocument = 10;
    int days = 365;  // documents spread over the last days up to today
};

// The scale the benchmarks run at: the argument --scale=N of a benchmark program (taken by
// runBenchmarks) or else the environment variable QIMORA_BENCH_SCALE; 1 when neither is given.
// At scale 10 the bench shop holds 1,000,000 articles and 10,000,000 stored lines.
int benchScale();
// size with its articles and stored lines multiplied by benchScale(); customers, suppliers, lines
// per document and days stay as given.
BenchShopSize scaled(BenchShopSize size = {});

// The master lists' shop: many articles and customers, few stored lines. The goods list, master
// window and grid benchmarks share it, so they share one generated file.
inline BenchShopSize masterListShop() {
    return {.articles = 100000, .storedLines = 1000, .customers = 100000};
}

// Fills an account set (made by AccountSet::create) with generated master data and stored,
// approved documents, in one transaction with multi-row prepared inserts:
//   bm_splb  "01".."10" and "0101".."1010";
//   bm_sp    BM "SP000001"..., Chinese names (articleName), bar codes "69" + 11 digits, a category,
//            prices (JJ, LSJ, SJ1..SJ5), stock (KCSL, KCJE, CBJJ) and the short spelling JP;
//   bm_kh    BM "KH000001"..., Chinese names, telephone, birthday, price level, JP;
//   bm_ghs   BM "GHS0001"...;
//   rkd_zb/rkd_mx and xsd_zb/xsd_mx: documents numbered as the program numbers them
//            (yyyymmdd + "000" + five digits), SH "T", lines of random articles.
void createBenchShop(Database &db, const BenchShopSize &size);
void createBenchShop(Database &db, int articles = 100000, int storedLines = 1000000);

// The generated name of article i (1-based), e.g. "康师傅红烧牛肉面 120g"; names repeat their
// parts but rarely as a whole.
QString articleName(int i);
// articleName(1) .. articleName(count).
QStringList articleNames(int count);
// The generated name of customer i, e.g. "王晓明".
QString customerName(int i);

// A temporary program folder with a fresh account set opened as the session's database and the
// administrator signed in, for a benchmark. With QIMORA_BENCH_PG set (a postgresql:// URL) the
// account set lives in a new schema on that server, dropped at the end.
//
// BenchShop(size) also fills it with createBenchShop(size). The filled shop is generated per size
// and schema, named by the day it was made, and used for a week (its documents end on that day):
// on SQLite as a file in QIMORA_BENCH_CACHE (default: the temporary folder's qimora-bench/),
// copied for every shop; on PostgreSQL as a schema bc_<day>_... of the server's database, whose
// tables are copied on the server. Copies older than a week are removed when a new one is made.
class BenchShop {
public:
    explicit BenchShop(bool createAccountSet = true);
    explicit BenchShop(const BenchShopSize &size);
    ~BenchShop();
    Q_DISABLE_COPY_MOVE(BenchShop)

    Database &db() { return m_session->db(); }
    QString folder() const { return m_dir.path(); }
    QString target() const { return m_target; }

    // Closes the shop and drops its server schema. runBenchmarks() does so for every shop still
    // open once the benchmarks have run: shops kept in statics end after the application, when
    // no connection can be opened any more.
    void close();

private:
    QTemporaryDir m_dir;
    QString m_target;
    QString m_schema;
    std::unique_ptr<Session> m_session;
};

// Reads every value of every row of the query through QtSql (the floor under a window that
// shows it); returns the number of rows.
int readEveryValue(QSqlQuery &query);

// The benchmark runner after the program's own set-up: Google Benchmark's flags, the
// benchmarks, exit code 1 for an unknown flag.
int runBenchmarks(int argc, char **argv);
// main() of a benchmark that builds windows: an offscreen QApplication, then runBenchmarks().
int windowBenchmarkMain(int argc, char **argv);

}  // namespace qimora::bench
