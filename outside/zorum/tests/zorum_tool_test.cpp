// `tesk db` driven as an administrator would: create, load, dump, markers, unmark, drop, and
// the refusals (a password in the URI, a bad document, a wrong command line).
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "zorum_test_util.h"

namespace {

using namespace zorum_test;

struct Result {
  int status;
  std::string out;  // standard output and standard error together
};

Result Tesk(const std::string& args) {
  const std::string cmd = std::string(TESK_PROGRAM) + " " + args + " 2>&1";
  Result r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST_F(ZorumTest, DbCommandsRunAServersWholeLife) {
  const std::string name = Unique("tool");
  ASSERT_EQ(Tesk("db create " + name).status, 0);
  const std::string doc = dir_.File("lab.json");
  std::ofstream(doc) << R"({"files": [{"name": "a1.CEL", "owner": "alice"}]})";
  EXPECT_EQ(Tesk("db load " + name + " " + doc).status, 0);
  const Result dump = Tesk("db dump " + name);
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.out.find("\"owner\": \"alice\""), std::string::npos);

  tesk::ComPtr<IFileInUseMarker> m;
  ASSERT_EQ(CreateOn(name, CLSID_FileInUseMarker, m), S_OK);
  tesk::Bstr f("a1.CEL");
  m->put_FileName(f.Get());
  ASSERT_EQ(m->Mark(VARIANT_TRUE), S_OK);
  const Result markers = Tesk("db markers " + name);
  EXPECT_EQ(markers.status, 0);
  EXPECT_EQ(markers.out.rfind("a1.CEL\t", 0), 0u) << markers.out;
  std::string holder = ":";
  holder += std::to_string(getpid());
  holder += '\t';
  EXPECT_NE(markers.out.find(holder), std::string::npos);
  EXPECT_EQ(Tesk("db unmark " + name + " a1.CEL").status, 0);
  EXPECT_EQ(Tesk("db markers " + name).out, "");

  std::ofstream(doc) << R"({"files": [{"name": "b.CEL", "owner": 1}]})";
  const Result bad = Tesk("db load " + name + " " + doc);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("$.files[0].owner"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("nothing was changed"), std::string::npos);

  EXPECT_EQ(Tesk("db drop " + name).status, 0);
  EXPECT_EQ(Tesk("db dump " + name).status, 1);
}

TEST_F(ZorumTest, DbRefusesAPasswordAndSaysWhereItBelongs) {
  const Result r = Tesk("db create pw 'postgresql://lab:Secr3t@dbhost/lab'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("password"), std::string::npos);
  EXPECT_NE(r.out.find("~/.pgpass"), std::string::npos);
  EXPECT_NE(r.out.find("PGPASSWORD"), std::string::npos);
  EXPECT_EQ(r.out.find("Secr3t"), std::string::npos);
  // Nothing of it reached the registry.
  Tesk("reg export HKLM " + dir_.File("machine.reg") + " /y");
  std::ifstream in(dir_.File("machine.reg"));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(all.find("Zorum.Connection"), std::string::npos);  // the export holds the machine hive
  EXPECT_EQ(all.find("Secr3t"), std::string::npos);
  EXPECT_EQ(all.find("Zorum\\Servers\\pw"), std::string::npos);
}

TEST_F(ZorumTest, DbCommandLineMistakesShowTheUsage) {
  for (const char* args : {"db", "db create", "db frobnicate x", "db load x", "db create a b c"}) {
    const Result r = Tesk(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.out.find("usage: tesk db"), std::string::npos) << args;
  }
}

}  // namespace
