/*
 * Keeps the shop's searches, cart lines and BOM orders in three SQLite tables, with the account
 * number in every row. Each function passes a lambda to the store's WithConnection, does its SQL
 * there through Statement and returns the lambda's result. Prepare must have run before the
 * others, because they expect the tables to exist. Values are bound to the question marks in the
 * order they stand in the SQL text.
 */
#include "programs/service/areas/ShopStore.h"

#include "programs/service/ServiceStatement.h"
#include "programs/service/ServiceStore.h"

using service_sql::Statement;

namespace shop_store {

bool Prepare(ServiceStore& store) {
    return store.WithConnection([](sqlite3* db) {
        // Tables that exist are left as they are, so this can run at every start; for the same
        // reason a column added to these texts would not reach an existing database. The first
        // failure ends the loop.
        for (const char* sql : {
                 "CREATE TABLE IF NOT EXISTS shop_searches (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
                 " text TEXT NOT NULL, searched INTEGER NOT NULL)",
                 "CREATE TABLE IF NOT EXISTS shop_cart (account_id INTEGER NOT NULL, partnum TEXT NOT NULL,"
                 " quantity INTEGER NOT NULL, PRIMARY KEY (account_id, partnum))",
                 "CREATE TABLE IF NOT EXISTS shop_bom_orders (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
                 " file_url TEXT, note TEXT, created INTEGER NOT NULL)",
             })
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        return true;
    });
}

bool AddSearch(ServiceStore& store, std::int64_t account, const std::string& text) {
    return store.WithConnection([&](sqlite3* db) {
        // Every search makes a new row, repeated texts included, so SearchCount counts searches
        // and not different texts.
        Statement add(db, "INSERT INTO shop_searches (account_id, text, searched) VALUES (?, ?, ?)");
        return add.Bind(account).Bind(text).Bind(service_sql::Now()).Run();
    });
}

std::int64_t SearchCount(ServiceStore& store, std::int64_t account) {
    return store.WithConnection([&](sqlite3* db) -> std::int64_t {
        Statement count(db, "SELECT COUNT(*) FROM shop_searches WHERE account_id = ?");
        count.Bind(account);
        return count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
    });
}

bool AddToCart(ServiceStore& store, std::int64_t account, const std::string& partNumber, int quantity) {
    // The database library predates UPSERT: the line is raised, or made.
    return store.WithConnection([&](sqlite3* db) {
        Statement raise(db, "UPDATE shop_cart SET quantity = quantity + ? WHERE account_id = ? AND partnum = ?");
        if (!raise.Bind(std::int64_t{quantity}).Bind(account).Bind(partNumber).Run()) return false;
        // The count belongs to the connection's latest change, so it must be read right after the
        // update and on the same connection. The primary key allows one line per account and part,
        // so the count is 1 or 0: with 3 in the cart, adding 2 makes 5 and ends here; with no
        // line, the insert below makes one.
        if (sqlite3_changes(db) == 1) return true;
        Statement add(db, "INSERT INTO shop_cart (account_id, partnum, quantity) VALUES (?, ?, ?)");
        return add.Bind(account).Bind(partNumber).Bind(std::int64_t{quantity}).Run();
    });
}

std::vector<CartLine> Cart(ServiceStore& store, std::int64_t account) {
    return store.WithConnection([&](sqlite3* db) {
        std::vector<CartLine> lines;
        // Sorting by part number keeps the page's order steady, whatever order the parts were
        // added in.
        Statement read(db, "SELECT partnum, quantity FROM shop_cart WHERE account_id = ? ORDER BY partnum");
        read.Bind(account);
        while (read.Step() == SQLITE_ROW) lines.push_back({read.Text(0), static_cast<int>(read.Integer(1))});
        return lines;
    });
}

std::int64_t CartCount(ServiceStore& store, std::int64_t account) {
    return store.WithConnection([&](sqlite3* db) -> std::int64_t {
        // SUM over no rows is NULL; COALESCE turns that into 0 for an empty cart.
        Statement count(db, "SELECT COALESCE(SUM(quantity), 0) FROM shop_cart WHERE account_id = ?");
        count.Bind(account);
        return count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
    });
}

std::int64_t AddBomOrder(ServiceStore& store, std::int64_t account, const std::string& fileUrl, const std::string& note) {
    return store.WithConnection([&](sqlite3* db) -> std::int64_t {
        Statement add(db, "INSERT INTO shop_bom_orders (account_id, file_url, note, created) VALUES (?, ?, ?, ?)");
        // The id column is an INTEGER PRIMARY KEY and thus SQLite's row id, so the last inserted
        // row id is the order number. It is read inside the lambda because it belongs to this
        // connection.
        return add.Bind(account).Bind(fileUrl).Bind(note).Bind(service_sql::Now()).Run() ? sqlite3_last_insert_rowid(db)
                                                                                          : 0;
    });
}

std::vector<BomOrderRow> BomOrders(ServiceStore& store, std::int64_t account) {
    return store.WithConnection([&](sqlite3* db) {
        std::vector<BomOrderRow> rows;
        // Oldest order first. Numbers are shared by all accounts, so one account may see 1 and 3
        // while 2 belongs to another.
        Statement read(db, "SELECT id, file_url, note FROM shop_bom_orders WHERE account_id = ? ORDER BY id");
        read.Bind(account);
        while (read.Step() == SQLITE_ROW) rows.push_back({read.Integer(0), read.Text(1), read.Text(2)});
        return rows;
    });
}

}  // namespace shop_store
