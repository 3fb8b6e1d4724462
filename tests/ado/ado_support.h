#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/runtime/err.h"
#include "support/raises.h"
#include "support/testutil.h"

namespace adotest {

// A program folder with databases under datos/SRV/; no fault is armed while it lives.
struct Home {
  static inline const QString kText = "PROVIDER=SQLOLEDB;Server=SRV;Database =";

  testutil::TempHome home;
  Home() {
    ado::SetDataRoot(home.path());
    ado::faults::Reset();
  }
  ~Home() {
    ado::faults::Reset();
    ado::SetDataRoot({});
  }
  // Creates the database `name` and runs `sql` in it as one transaction.
  void Make(const QString& name, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ado::DatabaseFilePath("SRV", name).toUtf8().constData(), &db),
              SQLITE_OK);
    char* err = nullptr;
    const std::string script = std::string("BEGIN;") + sql + "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_free(err);
    sqlite3_close(db);
  }
  std::shared_ptr<ado::Connection> Open(const QString& name = "Main") {
    auto c = std::make_shared<ado::Connection>();
    c->Open(kText + name + ";UId=sa;Pwd=x;");
    return c;
  }
};

// The number of the error `f` raises, 0 when it raises none.
inline long RaisedNumber(const std::function<void()>& f) {
  return testutil::ErrorOf(f);
}

}  // namespace adotest
