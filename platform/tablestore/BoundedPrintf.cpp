#include "platform/tablestore/BoundedPrintf.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace Platform::TableStore {

namespace {

// The engine's own printf, on a connection in memory that holds nothing: a call with the
// same arguments there gives the engine's result.
struct EnginePrintf {
    sqlite3* engine = nullptr;
    std::vector<sqlite3_stmt*> calls; // by argument count, prepared when first needed
    bool* refused = nullptr;

    ~EnginePrintf()
    {
        for (sqlite3_stmt* call : calls)
            sqlite3_finalize(call);
        sqlite3_close(engine);
    }

    sqlite3_stmt* call(int arguments)
    {
        if (!engine)
            return nullptr;
        if (size_t(arguments) >= calls.size())
            calls.resize(size_t(arguments) + 1, nullptr);
        if (!calls[size_t(arguments)]) {
            std::string sql = "SELECT printf(";
            for (int i = 1; i <= arguments; ++i)
                sql += (i > 1 ? ",?" : "?") + std::to_string(i);
            sql += ")";
            sqlite3_prepare_v3(engine, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &calls[size_t(arguments)], nullptr);
        }
        return calls[size_t(arguments)];
    }
};

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The widths and precisions one call asks for, added up, its format read as the engine
// reads it: flags, a width (digits or '*'), a precision ('.' and digits or '*'), 'l' or
// 'll', then the conversion. A '*' takes the next argument, a conversion but "%%" and "%n"
// the one after; the engine stops at a conversion it does not know.
long long askedCharacters(const unsigned char* format, int argc, sqlite3_value** argv)
{
    int used = 0;
    // As the engine reads a '*': the argument as a 32-bit number, its sign only justifying.
    const auto starred = [&]() -> long long {
        const int value = used < argc ? int(sqlite3_value_int64(argv[used++])) : 0;
        return value < 0 ? -static_cast<long long>(value) : value;
    };
    // As the engine reads digits: wrapping past 32 bits.
    const auto digits = [](const unsigned char*& p) -> long long {
        unsigned value = 0;
        while (isDigit(*p))
            value = value * 10 + unsigned(*p++ - '0');
        return value & 0x7fffffff;
    };
    long long asked = 0;
    for (const unsigned char* p = format; *p;) {
        if (*p++ != '%')
            continue;
        while (*p && std::strchr("-+ #!0,", *p))
            ++p;
        long long width = 0;
        long long precision = 0;
        if (*p == '*') {
            ++p;
            width = starred();
        } else if (isDigit(*p)) {
            width = digits(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                precision = starred();
            } else {
                precision = digits(p);
            }
        }
        if (*p == 'l' && *++p == 'l')
            ++p;
        const unsigned char conversion = *p++;
        if (conversion == 0 || !std::strchr("dsgzqQwcouxXfeEGinp%r", conversion))
            break;
        asked += width + precision;
        if (conversion != '%' && conversion != 'n')
            ++used;
    }
    return asked;
}

void printfFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* engine = static_cast<EnginePrintf*>(sqlite3_user_data(ctx));
    const unsigned char* format = argc > 0 ? sqlite3_value_text(argv[0]) : nullptr;
    if (!format)
        return;
    const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (askedCharacters(format, argc - 1, argv + 1) > limit) {
        *engine->refused = true;
        sqlite3_result_error(ctx, "printf asks for widths and precisions past the length limit", -1);
        sqlite3_result_error_code(ctx, SQLITE_TOOBIG);
        return;
    }
    sqlite3_stmt* call = engine->call(argc);
    if (!call) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_limit(engine->engine, SQLITE_LIMIT_LENGTH, limit);
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(call, i + 1, argv[i]);
    const int rc = sqlite3_step(call);
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(call, 0));
    } else {
        sqlite3_result_error(ctx, sqlite3_errmsg(engine->engine), -1);
        sqlite3_result_error_code(ctx, rc);
    }
    sqlite3_reset(call);
    sqlite3_clear_bindings(call);
}

} // namespace

void registerBoundedPrintf(sqlite3* db, bool* refused)
{
    for (const char* name : {"printf", "format"}) {
        auto* engine = new EnginePrintf;
        engine->refused = refused;
        // Without it each call fails as out of memory, as the engine's own would.
        if (sqlite3_open_v2(":memory:", &engine->engine, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(engine->engine);
            engine->engine = nullptr;
        }
        sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, engine,
                                   printfFunction, nullptr, nullptr,
                                   [](void* engine) { delete static_cast<EnginePrintf*>(engine); });
    }
}

} // namespace Platform::TableStore
