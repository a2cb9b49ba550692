/*
 * Keeps placed orders in one SQLite table, each operation running as a callback on the store's
 * connection and handing its result back through it. Prepare must have created the table before
 * the other calls can work. An order is added with its job fields as the caller filled them,
 * SetJob later replaces the job's state and file list, and Find reads the whole row back. Values
 * are bound and read by position, so a new column has to be added to the SQL text and to the
 * matching calls in the same place.
 */
#include "programs/service/areas/OrderStore.h"

#include "programs/service/ServiceStatement.h"
#include "programs/service/ServiceStore.h"

using service_sql::Statement;

namespace order_store {

// An existing table is left exactly as it is, so a column added to this text does not reach a
// database that already has the table.
bool Prepare(ServiceStore& store) {
    return store.WithConnection([](sqlite3* db) {
        return sqlite3_exec(db,
                            "CREATE TABLE IF NOT EXISTS orders (id INTEGER PRIMARY KEY, created INTEGER NOT NULL,"
                            " account_id INTEGER NOT NULL, options TEXT NOT NULL, layers INTEGER, length_cm REAL,"
                            " width_cm REAL, quantity INTEGER, price TEXT, original_price TEXT, delivery_days INTEGER,"
                            " design_file TEXT, design_name TEXT, job_sign TEXT, job_state TEXT, job_files TEXT)",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    });
}

// The row's own `id` and `created` are ignored: SQLite assigns the number and the current time is
// bound instead.
std::int64_t Add(ServiceStore& store, const OrderRow& row) {
    return store.WithConnection([&row](sqlite3* db) -> std::int64_t {
        Statement add(db,
                      "INSERT INTO orders (created, account_id, options, layers, length_cm, width_cm, quantity, price,"
                      " original_price, delivery_days, design_file, design_name, job_sign, job_state, job_files)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        add.Bind(service_sql::Now()).Bind(row.accountId).Bind(row.options).Bind(std::int64_t{row.layers});
        add.Bind(row.lengthCm).Bind(row.widthCm).Bind(std::int64_t{row.quantity}).Bind(row.price);
        add.Bind(row.originalPrice).Bind(std::int64_t{row.deliveryDays}).Bind(row.designFile).Bind(row.designName);
        add.Bind(row.jobSign).Bind(row.jobState).Bind(row.jobFiles);
        // The last row id belongs to the connection, so it is read inside the same callback, and
        // only after the insert succeeded.
        return add.Run() ? sqlite3_last_insert_rowid(db) : 0;
    });
}

bool Find(ServiceStore& store, std::int64_t id, OrderRow& row) {
    return store.WithConnection([id, &row](sqlite3* db) {
        Statement find(db,
                       "SELECT account_id, created, options, layers, length_cm, width_cm, quantity, price,"
                       " original_price, delivery_days, design_file, design_name, job_sign, job_state, job_files"
                       " FROM orders WHERE id = ?");
        find.Bind(id);
        // When no order has this number, `row` is left untouched.
        if (find.Step() != SQLITE_ROW) return false;
        row.id = id;
        // Column numbers start at 0 and follow the SELECT list, where the account comes before the
        // creation time, the reverse of the INSERT.
        row.accountId = find.Integer(0);
        row.created = find.Integer(1);
        row.options = find.Text(2);
        row.layers = static_cast<int>(find.Integer(3));
        row.lengthCm = find.Real(4);
        row.widthCm = find.Real(5);
        row.quantity = static_cast<int>(find.Integer(6));
        row.price = find.Text(7);
        row.originalPrice = find.Text(8);
        row.deliveryDays = static_cast<int>(find.Integer(9));
        row.designFile = find.Text(10);
        row.designName = find.Text(11);
        row.jobSign = find.Text(12);
        row.jobState = find.Text(13);
        row.jobFiles = find.Text(14);
        return true;
    });
}

bool SetJob(ServiceStore& store, std::int64_t id, const std::string& state, const std::string& files) {
    return store.WithConnection([&](sqlite3* db) {
        Statement set(db, "UPDATE orders SET job_state = ?, job_files = ? WHERE id = ?");
        // An UPDATE that matches no row still succeeds in SQLite, so the change count is what
        // makes an unknown order number return false. It is read only after a successful run,
        // since otherwise it would speak of an earlier statement.
        return set.Bind(state).Bind(files).Bind(id).Run() && sqlite3_changes(db) == 1;
    });
}

}  // namespace order_store
