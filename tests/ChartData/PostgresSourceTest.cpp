// The database source over PostgreSQL: a real server (Debian's postgresql package) started in a scratch
// folder on a free local port for these tests and stopped after them. Without the server package the tests
// are skipped, except in CI, where they fail.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DatabaseTestSupport.h"
#include "qv/ChartData/DbConnection.h"
#include "qv/ui/FormFile.h"

using namespace qv;
using namespace qvtest;
namespace fs = std::filesystem;

namespace {

// Among the folders that hold both tools the greatest path wins, compared as text, so 16 is taken
// before 15. A missing root only sets ec and ends the loop at once; the empty result is what Start
// reports as missing tools.
fs::path FindServerTools() {
  std::error_code ec;
  fs::path best;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "initdb") && fs::exists(entry.path() / "bin" / "pg_ctl") &&
        entry.path() > best)
      best = entry.path();
  return best.empty() ? best : best / "bin";
}

// Binding to port 0 lets the system choose a free port, and getsockname reads the choice back. The
// socket is closed before returning so that the server can bind the same port. The result is 0 if
// either call fails.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// A server of its own: initdb refuses to run as root, so as root the server runs as the postgres account
// (or nobody), which owns the scratch folder.
class TScratchServer {
 public:
  // Each failing step returns false with its reason in Problem, which SetUp later shows as the
  // skip or failure text.
  bool Start(std::string& Problem) {
    const fs::path tools = FindServerTools();
    if (tools.empty()) {
      Problem = "no PostgreSQL server tools (initdb, pg_ctl) under /usr/lib/postgresql";
      return false;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/qv-postgres-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      Problem = "cannot make a scratch folder";
      return false;
    }
    // Set before the later steps, so that Stop removes the folder even when one of them fails.
    FFolder = pattern;
    FPort = FreePort();
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (user == nullptr) user = getpwnam("nobody");
      if (user == nullptr) {
        Problem = "running as root without a postgres or nobody account";
        return false;
      }
      // Run puts this in front of each command; it stays empty for an ordinary user.
      FAs = "runuser -u " + std::string(user->pw_name) + " -- ";
      // mkdtemp gives access to the creating user alone, so without the change of owner the
      // server's account could not enter the folder.
      if (chown(FFolder.c_str(), user->pw_uid, user->pw_gid) != 0) {
        Problem = "cannot give the scratch folder to " + std::string(user->pw_name);
        return false;
      }
    }
    // initdb's output is written by this process (as root); the server's log by the server's account.
    const std::string data = (FFolder / "data").string(), log = (FFolder / "server.log").string();
    const std::string initLog = (FFolder / "initdb.log").string();
    // Trust authentication is why ConnInfo needs no password.
    if (!Run(tools / "initdb", "-D " + data + " -U qvtest --auth=trust --no-locale -E UTF8 >" + initLog + " 2>&1")) {
      Problem = "initdb failed: " + Tail(initLog);
      return false;
    }
    FPgCtl = (tools / "pg_ctl").string();
    // The Unix socket goes into the scratch folder, which the server's account can write.
    // Durability is switched off for speed, since the data is deleted after the tests.
    const std::string options = "-p " + std::to_string(FPort) + " -k " + FFolder.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off";
    // With -w pg_ctl returns only when the server accepts connections, or fails after 60 seconds,
    // so a test can connect as soon as Start returns true. The single quotes keep all server
    // options one argument of -o.
    if (!Run(FPgCtl, "-D " + data + " -l " + log + " -o '" + options + "' -w -t 60 start >/dev/null 2>&1")) {
      Problem = "the server did not start: " + Tail(log);
      return false;
    }
    FStarted = true;
    return true;
  }

  // Works after a failed Start too. The server has to stop before its folder goes; the immediate
  // mode skips the final checkpoint, which deleted data does not need. The error code keeps
  // remove_all from throwing.
  void Stop() {
    if (FStarted) Run(FPgCtl, "-D " + (FFolder / "data").string() + " -m immediate -w stop >/dev/null 2>&1");
    FStarted = false;
    std::error_code ec;
    if (!FFolder.empty()) fs::remove_all(FFolder, ec);
  }

  std::string ConnInfo() const {
    return "host=127.0.0.1 port=" + std::to_string(FPort) + " user=qvtest dbname=postgres";
  }
  int Port() const { return FPort; }

 private:
  // Keeps the last 600 characters, where the reason for a failure usually stands. A file that
  // cannot be opened gives an empty text.
  static std::string Tail(const std::string& File) {
    std::ifstream in(File);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
  }
  // The command goes through the shell, which the redirections in Args rely on. Only exit status 0
  // counts as success.
  bool Run(const fs::path& Tool, const std::string& Args) {
    return std::system((FAs + Tool.string() + " " + Args).c_str()) == 0;
  }

  fs::path FFolder;
  std::string FAs, FPgCtl;
  int FPort = 0;
  bool FStarted = false;
};

TScratchServer Server;
std::string ServerProblem;
bool ServerUp = false;

class PostgresSource : public ::testing::Test {
 protected:
  // Runs once for the suite, so the million rows are built a single time and shared by the tests.
  // A failed start is not reported here but by SetUp, for each test.
  static void SetUpTestSuite() {
    ServerUp = Server.Start(ServerProblem);
    if (ServerUp) {
      auto conn = OpenPostgresConnection(Server.ConnInfo(), "", true);
      conn->Execute(TicksTableSql(1000000));
    }
  }
  static void TearDownTestSuite() { Server.Stop(); }

  // Both the failure and the skip keep the test body from running, so the bodies can assume a
  // running server.
  void SetUp() override {
    if (ServerUp) return;
    if (std::getenv("CI") != nullptr) FAIL() << "PostgreSQL is needed in CI: " << ServerProblem;
    GTEST_SKIP() << ServerProblem;
  }

  // Gives the members of a JSON object without its braces. More is appended as it stands, so it
  // must begin with a comma.
  std::string Source(const std::string& More = "") const {
    return R"("Engine": "dePostgreSQL", "Database": ")" + Server.ConnInfo() +
           R"(", "Table": "ticks", "XColumn": "t", "Columns": "value")" + More;
  }
};

}  // namespace

TEST_F(PostgresSource, AsksForTheWindowAndDrawsThePictureOfAllRows) {
  const fs::path folder = DatabaseFolder("postgres-equal");
  auto form = DatabaseForm(folder, Source());
  TQVChartDatabaseSource& source = SourceOf(*form);
  TQVCustomChartPanel& panel = PanelOf(*form);
  EXPECT_EQ(source.GetRowCount(), 1000000);
  auto conn = OpenPostgresConnection(Server.ConnInfo(), "", false);
  // The pair of equal bounds means no zoom: the whole table is drawn. The second window spans
  // 12000 units of t.
  const struct { double Low, High; } windows[] = {{0, 0}, {250000, 262000}};
  for (const auto& w : windows) {
    if (w.Low < w.High) Zoom(panel, w.Low, w.High);
    const auto aggregated = RenderPanel(panel);
    EXPECT_EQ(source.GetShownWindow().Level, -1);
    ASSERT_FALSE(source.GetShownWindow().Statements.empty());
    EXPECT_NE(source.GetShownWindow().Statements[0].find("GROUP BY 1"), std::string::npos);
    EXPECT_NE(source.GetShownWindow().Statements[0].find("$1::float8"), std::string::npos);
    // At most 2402 values may arrive for a million rows, which shows that the server did the
    // reduction.
    EXPECT_LE(source.GetChart()->GetValues()->Count(), 4 * 600 + 2);
    const auto all = RenderAllRows(folder, *conn, w.Low, w.High);
    aggregated->SaveToFile((folder / ("equal-" + std::to_string(int(w.Low)) + ".png")).string());
    // One pixel in 4000 may differ; a picture of 600 by 400 would allow 60.
    EXPECT_LE(DifferingPixels(*aggregated, *all, 48), aggregated->Width() * aggregated->Height() / 4000) << w.Low;
  }
}

TEST_F(PostgresSource, ThePyramidAnswersCoarseWindows) {
  const fs::path folder = DatabaseFolder("postgres-pyramid");
  {
    auto conn = OpenPostgresConnection(Server.ConnInfo(), "", true);
    // CREATE TABLE AS copies rows but no keys, so the primary key is added separately.
    conn->Execute(
        "DROP TABLE IF EXISTS small; CREATE TABLE small AS SELECT * FROM ticks WHERE t < 200000; "
        "ALTER TABLE small ADD PRIMARY KEY (t)");
  }
  const std::string small = R"("Engine": "dePostgreSQL", "Database": ")" + Server.ConnInfo() +
                            R"(", "Table": "small", "XColumn": "t", "Columns": "value")";
  {
    // This form is gone before the next one opens, so the second form can only find the pyramid in
    // the database.
    auto form = DatabaseForm(folder, small);
    EXPECT_GE(SourceOf(*form).BuildPyramid(), 3);
  }
  auto form = DatabaseForm(folder, small);
  ASSERT_TRUE(SourceOf(*form).HasPyramid());
  EXPECT_EQ(SourceOf(*form).GetXMaximum(), 199999);
  RenderPanel(PanelOf(*form));
  EXPECT_GE(SourceOf(*form).GetShownWindow().Level, 6);
  // The half steps put both bounds between rows: the first row inside is 1001 and the last 199000.
  // One neighbour on each side, 1000 and 199001, is expected as well.
  Zoom(PanelOf(*form), 1000.5, 199000.5);
  RenderPanel(PanelOf(*form));
  EXPECT_GE(SourceOf(*form).GetShownWindow().Level, 6) << "the middle from the pyramid, the ends from the rows";
  const TQVChartValues* values = SourceOf(*form).GetChart()->GetValues();
  EXPECT_EQ(values->GetItem(0)->GetValue(0), 1000) << "the row before the window";
  EXPECT_EQ(values->GetItem(1)->GetValue(0), 1001) << "the window's first row";
  EXPECT_EQ(values->GetItem(values->Count() - 1)->GetValue(0), 199001);
  // This window is narrow enough to be answered from the rows, which level -1 stands for. Its
  // lower bound is itself a row, so the neighbour before it is 999.
  Zoom(PanelOf(*form), 1000, 2000);
  RenderPanel(PanelOf(*form));
  EXPECT_EQ(SourceOf(*form).GetShownWindow().Level, -1);
  EXPECT_EQ(values->GetItem(0)->GetValue(0), 999);
}

TEST_F(PostgresSource, ANewerWindowCancelsTheOlderRequests) {
  const fs::path folder = DatabaseFolder("postgres-cancel");
  // The subquery does not depend on the row, so it sleeps once per statement. That keeps each
  // request busy while the next window is asked for.
  auto form = DatabaseForm(folder, Source(R"(, "Filter": "t < 50000 AND (SELECT pg_sleep(0.3)) IS NOT NULL")"));
  TQVChartDatabaseSource& source = SourceOf(*form);
  TQVCustomChartPanel& panel = PanelOf(*form);
  source.SetFetch(dfAsynchronous);
  RenderPanel(panel);
  Zoom(panel, 1000, 2000);
  RenderPanel(panel);
  Zoom(panel, 5000, 6000);
  RenderPanel(panel);
  ASSERT_TRUE(source.WaitIdle(60));
  // Three windows make three requests; the first two are cancelled and only the window from 5000
  // is answered.
  EXPECT_EQ(source.GetRequestCount(), 3);
  EXPECT_EQ(source.GetAnswerCount(), 1);
  source.Close();
  EXPECT_EQ(source.GetCancelCount(), 2);
  EXPECT_EQ(source.GetShownWindow().Low, 5000);
}

TEST_F(PostgresSource, ErrorsNameTheProblem) {
  const fs::path folder = DatabaseFolder("postgres-errors");
  // FreePort has released this port again, so a connection to it finds no server.
  const std::string closed = "host=127.0.0.1 port=" + std::to_string(FreePort()) + " user=qvtest dbname=postgres";
  // Each case pairs form properties with a part of the expected message. The replaced length 7 is
  // a five-letter name plus its two quotes.
  const struct {
    std::string Properties, Message;
  } cases[] = {
      {R"("Engine": "dePostgreSQL", "Database": ")" + closed +
           R"(", "Table": "ticks", "XColumn": "t", "Columns": "value")",
       "cannot connect to the PostgreSQL database"},
      {Source().replace(Source().find("\"ticks\""), 7, "\"prices\""), "relation \"prices\" does not exist"},
      {Source().replace(Source().find("\"value\""), 7, "\"volume\""), "column \"volume\" does not exist"},
      {Source(R"(, "Filter": "1 / (t - t) = 1")"), "division by zero"},
      {Source(R"(, "Filter": "t > 0; DELETE FROM ticks")"), "PostgreSQL:"},
  };
  for (const auto& c : cases) ExpectFormFails(folder, c.Properties, c.Message);
  auto conn = OpenPostgresConnection(Server.ConnInfo(), "", false);
  EXPECT_EQ(conn->Query("SELECT count(*) FROM ticks").At(0, 0), 1000000) << "the form's SQL changed nothing";

  // A window that fails after opening draws nothing and says why.
  auto form = DatabaseForm(folder, Source());
  RenderPanel(PanelOf(*form));
  ASSERT_GT(SourceOf(*form).GetChart()->GetValues()->Count(), 0);
  // The rename goes through a second, writable connection while the form keeps its own open, so
  // the next window fails in the server.
  OpenPostgresConnection(Server.ConnInfo(), "", true)->Execute("ALTER TABLE ticks RENAME TO gone");
  Zoom(PanelOf(*form), 100, 200);
  EXPECT_THROW(RenderPanel(PanelOf(*form)), EDatabaseError);
  // The name is restored before the remaining checks because the suite shares this table.
  OpenPostgresConnection(Server.ConnInfo(), "", true)->Execute("ALTER TABLE gone RENAME TO ticks");
  EXPECT_NE(SourceOf(*form).GetLastError().find("relation \"ticks\" does not exist"), std::string::npos)
      << SourceOf(*form).GetLastError();
  EXPECT_EQ(SourceOf(*form).GetChart()->GetValues()->Count(), 0);
}

// A form's SQL may set the session's defaults, but the session stays read-only for every later statement.
TEST_F(PostgresSource, AFormsSqlCannotMakeTheSessionWritable) {
  // nextval changes the sequence although it is called from a SELECT, so a read-only session has
  // to refuse it.
  OpenPostgresConnection(Server.ConnInfo(), "", true)->Execute("CREATE SEQUENCE IF NOT EXISTS probe");
  auto conn = OpenPostgresConnection(Server.ConnInfo(), "", false);
  EXPECT_THROW(conn->Query("SELECT nextval('probe')"), EDatabaseError);
  // The last argument, false, makes the setting last for the session instead of one transaction.
  // The statement itself may succeed; what counts is that the next nextval is still refused.
  conn->Query("SELECT 1 WHERE set_config('default_transaction_read_only', 'off', false) IS NOT NULL");
  try {
    conn->Query("SELECT nextval('probe')");
    ADD_FAILURE() << "a sequence moved through a read-only connection";
  } catch (const EDatabaseError& E) {
    EXPECT_NE(E.Message().find("read-only"), std::string::npos) << E.Message();
  }
}
