// Administration: creating servers (and what is refused), loading bad documents without any
// change, dump and load round trips, and databases that are not ours or are newer.
#include <sqlite3.h>

#include <fstream>

#include "zorum_test_util.h"

namespace {

using namespace zorum_test;
using tesk::Bstr;
using tesk::ComPtr;

std::string KeyText(const std::string& server) {
  HKEY k;
  const std::string key = std::string(tesk::zorum::kServersKey) + "\\" + server;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
  char buf[1024] = {};
  DWORD type = 0, cb = sizeof buf - 1;
  RegQueryValueEx(k, "Database", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb);
  RegCloseKey(k);
  return buf;
}

TEST_F(ZorumTest, CreateRefusesPasswordsBadNamesAndDuplicates) {
  std::string error;
  for (const char* uri : {"postgresql://lab:s3cret@db.example/lab", "postgres://lab:s3cret@/lab?host=/run/pg",
                          "postgresql:///lab?host=/run/pg&password=s3cret"}) {
    EXPECT_EQ(tesk::zorum::CreateServer("withpw", uri, &error), E_INVALIDARG) << uri;
    EXPECT_NE(error.find("password"), std::string::npos);
    EXPECT_NE(error.find("pgpass"), std::string::npos);  // says where the password belongs
    EXPECT_EQ(error.find("s3cret"), std::string::npos);  // and never repeats it
    EXPECT_EQ(KeyText("withpw"), "");                    // nothing reached the registry
  }
  for (const char* name : {"", "-lead", "a b", "a\\b", "x;DROP", "\xc3\xa9t\xc3\xa9"}) {
    EXPECT_EQ(tesk::zorum::CreateServer(name, "", &error), E_INVALIDARG) << name;
  }
  EXPECT_EQ(tesk::zorum::CreateServer("ok", "mysql://x", &error), E_INVALIDARG);
  const std::string name = Create(Backend::kSqlite);
  EXPECT_EQ(tesk::zorum::CreateServer(name, "", &error), E_INVALIDARG);
  EXPECT_NE(error.find("already exists"), std::string::npos);
  EXPECT_EQ(KeyText(name).rfind("sqlite:", 0), 0u);
}

TEST_F(ZorumTest, SqliteDatabaseIsPrivateToItsOwner) {
  const std::string name = Create(Backend::kSqlite);
  const std::string path = KeyText(name).substr(7);
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A file that already exists is never taken over.
  std::string error;
  EXPECT_EQ(tesk::zorum::CreateServer(Unique("again"), "sqlite:" + path, &error), E_INVALIDARG);
}

class LoadTest : public BackendTest {};

TEST_P(LoadTest, BadDocumentsNameTheirItemAndChangeNothing) {
  const std::string name = Create(GetParam());
  Load(name, R"({"roles": [{"name": "Keep", "own": "YNNNNNNNNNNNNN"}], "files": [{"name": "k.CEL", "owner": "ann"}]})");
  const std::string before = Dump(name);
  const std::pair<const char*, const char*> cases[] = {
      {R"({"roles": [{"name": "New"}], "files": [{"owner": "x"}]})", "$.files[0]: the member \"name\" is missing"},
      {R"({"roles": [{"name": "R", "own": "YN"}]})", "$.roles[0].own: expected 14 flag characters"},
      {R"({"roles": [{"name": "R", "members": [["LAB\\x", "GX"]]}]})", "$.roles[0].members[0][1]"},
      {R"({"groups": {"nodomain": ["a"]}})", "$.groups[\"nodomain\"]"},
      {R"({"files": [{"name": "a"}, {"name": "a"}]})", "$.files[1].name"},
      {R"({"server": {"version": "three"}})", "$.server.version"},
      {R"({"server": {"colour": "red"}})", "$.server.colour: unknown member"},
      {R"({"experiments": [{"name": "E", "exp": "not an experiment"}]})", "$.experiments[0].exp"},
      {R"({"roleFunctions": ["A", "A"]})", "$.roleFunctions[1]"},
      {R"({"files": [{"name": "z.CEL", "owner": 7}]})", "$.files[0].owner: expected a string"},
      {R"({"files": [)", "$: not a JSON document"},
      {"[1, 2]", "$: expected an object"},
  };
  for (const auto& [doc, where] : cases) {
    std::string error;
    EXPECT_EQ(tesk::zorum::LoadJson(name, doc, &error), E_INVALIDARG) << doc;
    EXPECT_NE(error.find(where), std::string::npos) << doc << " gave: " << error;
  }
  EXPECT_EQ(Dump(name), before);
}

TEST_P(LoadTest, DumpLoadsIntoAnotherServerUnchanged) {
  const std::string a = Create(GetParam()), b = Create(GetParam());
  Load(a, R"({"server": {"version": "3.4", "database": "Db 'x'"},
    "roleFunctions": ["Browse", "Update"],
    "groups": {"LAB\\g%": ["m\u00fcller", "o'hara"]},
    "roles": [{"name": "R\"1", "database": "D", "members": [["LAB\\g%", "GG"]], "own": "YN", "other": "NY"}],
    "files": [{"name": "100%_\u00e9.CEL", "owner": "o'hara", "date": "2026-02-01"}],
    "experiments": [{"name": "E'1", "sample": "S%", "exp": "Quillomere Varolith Experiment Information\nVersion\t1\n\n[Fluidics]\nProtocol\tP\nstep\n"}]})");
  const std::string first = Dump(a);
  Load(b, first);
  std::string second = Dump(b);
  // Only the server's own name may differ; here both were loaded with none, so they would be
  // their mapping names: compare after putting a's name in.
  const std::string from = "\"serverName\": \"" + b + "\"", to = "\"serverName\": \"" + a + "\"";
  if (size_t at = second.find(from); at != std::string::npos) second.replace(at, from.size(), to);
  EXPECT_EQ(second, first);
  EXPECT_NE(first.find("m\u00fcller"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, LoadTest, testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

TEST_F(ZorumTest, ForeignAndNewerDatabasesAreReportedAsSuch) {
  auto map = [](const std::string& name, const std::string& path) {
    HKEY k;
    const std::string key = std::string(tesk::zorum::kServersKey) + "\\" + name;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    const std::string uri = "sqlite:" + path;
    RegSetValueEx(k, "Database", 0, REG_SZ, reinterpret_cast<const BYTE*>(uri.c_str()), static_cast<DWORD>(uri.size() + 1));
    RegCloseKey(k);
  };
  auto openError = [&](const std::string& server) {
    ComPtr<IConnection> c;
    EXPECT_EQ(CreateOn(server, CLSID_Connection, c), S_OK);
    EXPECT_EQ(c->Open(0), RPC_E_SERVER_UNAVAILABLE_HR);
    return tesk::PeekErrorDescription();
  };
  const std::string junk = dir_.File("junk.db");
  std::ofstream(junk) << "this is not a database, only some text that is long enough to look like a header";
  map("junk", junk);
  EXPECT_NE(openError("junk").find("not a database"), std::string::npos);

  const std::string other = dir_.File("other.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  map("other", other);
  EXPECT_NE(openError("other").find("not a server database"), std::string::npos);

  const std::string name = Create(Backend::kSqlite);
  ASSERT_EQ(sqlite3_open(KeyText(name).substr(7).c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "UPDATE meta SET value = '99' WHERE key = 'schema_version'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_NE(openError(name).find("schema version 99 is newer"), std::string::npos);

  // A password put into a mapping by hand is never used (nor repeated).
  HKEY k;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(tesk::zorum::kServersKey) + "\\handmade").c_str(), 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const std::string withPassword = "postgresql://lab:Secr3t@127.0.0.1:1/lab";
  RegSetValueEx(k, "Database", 0, REG_SZ, reinterpret_cast<const BYTE*>(withPassword.c_str()),
                static_cast<DWORD>(withPassword.size() + 1));
  RegCloseKey(k);
  const std::string refused = openError("handmade");
  EXPECT_NE(refused.find("holds a password"), std::string::npos);
  EXPECT_EQ(refused.find("Secr3t"), std::string::npos);

  map("gone", dir_.File("missing/none.db"));
  openError("gone");  // a missing file is unreachable, and is not created by opening it
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing/none.db")));
}

TEST_F(ZorumTest, DropRemovesTheServerAndItsData) {
  const std::string name = Unique("dropme");
  std::string error;
  ASSERT_EQ(tesk::zorum::CreateServer(name, "", &error), S_OK) << error;
  const std::string path = KeyText(name).substr(7);
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(tesk::zorum::DropServer(name, &error), S_OK) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
  ComPtr<IConnection> c;
  EXPECT_EQ(CreateOn(name, CLSID_Connection, c), RPC_E_SERVER_UNAVAILABLE_HR);
  EXPECT_EQ(tesk::zorum::DropServer(name, &error), RPC_E_SERVER_UNAVAILABLE_HR);
}

}  // namespace
