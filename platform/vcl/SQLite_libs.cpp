// The SQLite functions that the table component calls, loaded with their library on the first call (see
// LazyLibrary.h): a program that never opens a picture database does not load it.
#include <sqlite3.h>

#include "platform/os/LazyLibrary.h"

namespace {
// The versioned soname is the one the runtime library package installs; the unversioned
// libsqlite3.so link is normally present only with the development files.
constexpr char kSqlite[] = "libsqlite3.so.0";
using Free = void (*)(void*);
using RowCallback = int (*)(void*, int, char**, char**);
} // namespace

// Each line passes the library, the return type, the function name, the parameter list and the
// argument list that forwards those parameters. The two lists must name the same parameters in the
// same order, and the types must agree with sqlite3.h. Free has the shape of
// sqlite3_destructor_type, so the SQLITE_TRANSIENT that the table passes to the bind calls fits
// it. RowCallback has the shape of sqlite3_exec's callback, which the table passes as null.
LAZY_FORWARD(kSqlite, int, sqlite3_open_v2, (const char* filename, sqlite3** db, int flags, const char* vfs),
             (filename, db, flags, vfs))
LAZY_FORWARD(kSqlite, int, sqlite3_close_v2, (sqlite3 * db), (db))
LAZY_FORWARD(kSqlite, int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms))
LAZY_FORWARD(kSqlite, int, sqlite3_exec,
             (sqlite3 * db, const char* sql, RowCallback callback, void* data, char** errmsg),
             (db, sql, callback, data, errmsg))
LAZY_FORWARD(kSqlite, int, sqlite3_changes, (sqlite3 * db), (db))
LAZY_FORWARD(kSqlite, int, sqlite3_get_autocommit, (sqlite3 * db), (db))
LAZY_FORWARD(kSqlite, sqlite3_int64, sqlite3_last_insert_rowid, (sqlite3 * db), (db))
LAZY_FORWARD(kSqlite, const char*, sqlite3_errmsg, (sqlite3 * db), (db))
LAZY_FORWARD(kSqlite, const char*, sqlite3_errstr, (int code), (code))

LAZY_FORWARD(kSqlite, int, sqlite3_prepare_v2,
             (sqlite3 * db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail),
             (db, sql, bytes, statement, tail))
LAZY_FORWARD(kSqlite, int, sqlite3_step, (sqlite3_stmt * statement), (statement))
LAZY_FORWARD(kSqlite, int, sqlite3_reset, (sqlite3_stmt * statement), (statement))
LAZY_FORWARD(kSqlite, int, sqlite3_finalize, (sqlite3_stmt * statement), (statement))
LAZY_FORWARD(kSqlite, int, sqlite3_clear_bindings, (sqlite3_stmt * statement), (statement))

LAZY_FORWARD(kSqlite, int, sqlite3_bind_null, (sqlite3_stmt * statement, int index), (statement, index))
LAZY_FORWARD(kSqlite, int, sqlite3_bind_int64, (sqlite3_stmt * statement, int index, sqlite3_int64 value),
             (statement, index, value))
LAZY_FORWARD(kSqlite, int, sqlite3_bind_zeroblob, (sqlite3_stmt * statement, int index, int n),
             (statement, index, n))
LAZY_FORWARD(kSqlite, int, sqlite3_bind_blob64,
             (sqlite3_stmt * statement, int index, const void* data, sqlite3_uint64 bytes, Free free),
             (statement, index, data, bytes, free))
LAZY_FORWARD(kSqlite, int, sqlite3_bind_text64,
             (sqlite3_stmt * statement, int index, const char* text, sqlite3_uint64 bytes, Free free,
              unsigned char encoding),
             (statement, index, text, bytes, free, encoding))

LAZY_FORWARD(kSqlite, int, sqlite3_column_type, (sqlite3_stmt * statement, int column), (statement, column))
LAZY_FORWARD(kSqlite, sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * statement, int column),
             (statement, column))
LAZY_FORWARD(kSqlite, const unsigned char*, sqlite3_column_text, (sqlite3_stmt * statement, int column),
             (statement, column))
LAZY_FORWARD(kSqlite, const void*, sqlite3_column_blob, (sqlite3_stmt * statement, int column),
             (statement, column))
LAZY_FORWARD(kSqlite, int, sqlite3_column_bytes, (sqlite3_stmt * statement, int column), (statement, column))
