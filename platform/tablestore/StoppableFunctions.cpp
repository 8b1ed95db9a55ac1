/*
 * Replaces the engine's instr, replace and two-argument trim, ltrim and rtrim on one connection
 * with versions that check a shared stop flag as they loop. Each registered function carries a
 * heap-allocated Use holding the flag and, for the trims, which ends to strip. The engine's
 * destroy callback deletes that Use. Inside the loops, stopped() is called once per step. It reads
 * the flag only every 256th call and, when set, reports SQLITE_INTERRUPT. Returning without
 * setting a result yields NULL, which is how NULL arguments are passed through.
 */
#include "platform/tablestore/StoppableFunctions.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace Platform::TableStore {

namespace {

// Steps of a search between two looks at the flag: a few microseconds of work.
constexpr unsigned kStepsBetweenLooks = 256;

struct Use {
    const std::atomic<bool>* stop;
    int sides; // trim: 1 left, 2 right, 3 both
};

bool stopped(sqlite3_context* ctx, unsigned& steps)
{
    // Steps 1 to 255 return without touching the atomic; the 256th does a relaxed load.
    if (++steps % kStepsBetweenLooks != 0)
        return false;
    if (!static_cast<const Use*>(sqlite3_user_data(ctx))->stop->load(std::memory_order_relaxed))
        return false;
    sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    return true;
}

int lengthLimit(sqlite3_context* ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

// instr(X, Y): the position of the first Y in X counted from 1 (in characters for text, in
// bytes when both are blobs), 0 when there is none, NULL when either is NULL.
void instrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int typeHaystack = sqlite3_value_type(argv[0]);
    const int typeNeedle = sqlite3_value_type(argv[1]);
    // No result set means the call returns NULL.
    if (typeHaystack == SQLITE_NULL || typeNeedle == SQLITE_NULL)
        return;
    int nHaystack = sqlite3_value_bytes(argv[0]);
    int nNeedle = sqlite3_value_bytes(argv[1]);
    // An empty needle keeps position 1, found at the start.
    int position = 1;
    if (nNeedle > 0) {
        const unsigned char* haystack = nullptr;
        const unsigned char* needle = nullptr;
        bool isText = true;
        // Owned copies when one is a blob and the other not: both are compared as text.
        struct Copies {
            sqlite3_value* haystack = nullptr;
            sqlite3_value* needle = nullptr;
            ~Copies()
            {
                sqlite3_value_free(haystack);
                sqlite3_value_free(needle);
            }
        } copies;
        if (typeHaystack == SQLITE_BLOB && typeNeedle == SQLITE_BLOB) {
            haystack = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
            needle = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
            isText = false;
        } else if (typeHaystack != SQLITE_BLOB && typeNeedle != SQLITE_BLOB) {
            haystack = sqlite3_value_text(argv[0]);
            needle = sqlite3_value_text(argv[1]);
        } else {
            // A blob beside a text is compared as text through owned duplicates, so the arguments
            // themselves are not converted; Copies frees them on every return.
            copies.haystack = sqlite3_value_dup(argv[0]);
            haystack = sqlite3_value_text(copies.haystack);
            nHaystack = sqlite3_value_bytes(copies.haystack);
            copies.needle = sqlite3_value_dup(argv[1]);
            needle = sqlite3_value_text(copies.needle);
            nNeedle = sqlite3_value_bytes(copies.needle);
        }
        // nNeedle is above zero here, so a null needle or a null haystack with bytes means the
        // conversion ran out of memory.
        if (!needle || (nHaystack && !haystack)) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        const unsigned char first = needle[0];
        unsigned steps = 0;
        // nNeedle <= nHaystack keeps memcmp inside the haystack, and the first-byte test skips
        // most memcmp calls.
        while (nNeedle <= nHaystack && (haystack[0] != first || std::memcmp(haystack, needle, size_t(nNeedle)) != 0)) {
            ++position;
            // Text moves a whole character, skipping 10xxxxxx continuation bytes, so position
            // counts characters: in "héllo", "l" is found at 3.
            do {
                --nHaystack;
                ++haystack;
            } while (isText && (haystack[0] & 0xc0) == 0x80);
            if (stopped(ctx, steps))
                return;
        }
        if (nNeedle > nHaystack)
            position = 0;
    }
    sqlite3_result_int(ctx, position);
}

// replace(X, Y, Z): X as text with every Y replaced by Z; X itself when Y is empty.
void replaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const int nText = sqlite3_value_bytes(argv[0]);
    const unsigned char* pattern = sqlite3_value_text(argv[1]);
    if (!pattern)
        return;
    // An empty pattern returns X unchanged, keeping its original type.
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const int nPattern = sqlite3_value_bytes(argv[1]);
    const unsigned char* replacement = sqlite3_value_text(argv[2]);
    if (!replacement)
        return;
    const int nReplacement = sqlite3_value_bytes(argv[2]);
    const long long limit = lengthLimit(ctx);
    // The engine asks for the text's length and one byte more at once.
    if (nText + 1LL > limit) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    std::string out;
    out.reserve(size_t(nText));
    unsigned steps = 0;
    int i = 0;
    // Matches are only tried where a whole pattern still fits; the tail after the loop is copied
    // as is.
    for (; i <= nText - nPattern; ++i) {
        if (text[i] != pattern[0] || std::memcmp(&text[i], pattern, size_t(nPattern)) != 0) {
            out += char(text[i]);
        } else {
            // The check covers the output so far, the replacement and all the text still unread.
            if (static_cast<long long>(out.size()) + nReplacement + (nText - i - nPattern) > limit) {
                sqlite3_result_error_toobig(ctx);
                return;
            }
            out.append(reinterpret_cast<const char*>(replacement), size_t(nReplacement));
            // Together with ++i this skips the match: "aaa" with "aa" replaced by "b" gives "b",
            // then the tail "a", so "ba".
            i += nPattern - 1;
        }
        if (stopped(ctx, steps))
            return;
    }
    out.append(reinterpret_cast<const char*>(text + i), size_t(nText - i));
    // SQLITE_TRANSIENT makes the engine copy out before the string is destroyed.
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// One character of UTF-8 as the engine steps over it.
const unsigned char* nextCharacter(const unsigned char* z)
{
    // A lead byte of 0xC0 or more takes its continuation bytes along; any other byte is one
    // character.
    if (*(z++) >= 0xc0)
        while ((*z & 0xc0) == 0x80)
            ++z;
    return z;
}

// trim(X, Y), ltrim(X, Y), rtrim(X, Y): X as text without the characters of Y at its ends.
void trimFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char* in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    unsigned nIn = unsigned(sqlite3_value_bytes(argv[0]));
    const unsigned char* set = sqlite3_value_text(argv[1]);
    if (!set)
        return;
    struct Character {
        const unsigned char* at;
        unsigned length;
    };
    std::vector<Character> characters;
    // Y is split into its UTF-8 characters, so a character of several bytes is matched whole.
    for (const unsigned char* z = set; *z;) {
        const unsigned char* next = nextCharacter(z);
        characters.push_back({z, unsigned(next - z)});
        z = next;
    }
    // The engine keeps a pointer and a length for each character, within its length limit.
    if (static_cast<long long>(characters.size() * (sizeof(char*) + sizeof(unsigned))) > lengthLimit(ctx)) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    const int sides = static_cast<const Use*>(sqlite3_user_data(ctx))->sides;
    unsigned steps = 0;
    const auto matching = [&](const unsigned char* at, unsigned room) -> unsigned {
        for (const Character& c : characters)
            if (c.length <= room && std::memcmp(at, c.at, c.length) == 0)
                return c.length;
        return 0;
    };
    // An empty Y leaves X unchanged.
    if (!characters.empty()) {
        if (sides & 1) {
            // The first character of Y that matches is taken, in Y's order: trim('xxhixy','xy')
            // strips x, x on the left.
            while (nIn > 0) {
                const unsigned length = matching(in, nIn);
                if (length == 0)
                    break;
                in += length;
                nIn -= length;
                if (stopped(ctx, steps))
                    return;
            }
        }
        if (sides & 2) {
            while (nIn > 0) {
                unsigned length = 0;
                for (const Character& c : characters)
                    if (c.length <= nIn && std::memcmp(&in[nIn - c.length], c.at, c.length) == 0) {
                        length = c.length;
                        break;
                    }
                if (length == 0)
                    break;
                nIn -= length;
                if (stopped(ctx, steps))
                    return;
            }
        }
    }
    // The engine copies the remaining span; a fully stripped X gives empty text.
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(in), int(nIn), SQLITE_TRANSIENT);
}

} // namespace

void registerStoppableFunctions(sqlite3* db, const std::atomic<bool>* stop)
{
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
        int sides;
    };
    const Function functions[] = {
        {"instr", 2, instrFunction, 0}, {"replace", 3, replaceFunction, 0}, {"trim", 2, trimFunction, 3},
        {"ltrim", 2, trimFunction, 1},  {"rtrim", 2, trimFunction, 2},
    };
    // Each function owns its own Use, deleted by the destroy callback when the function is
    // replaced or the connection closes.
    for (const Function& f : functions)
        sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   new Use{stop, f.sides}, f.call, nullptr, nullptr,
                                   [](void* use) { delete static_cast<Use*>(use); });
}

} // namespace Platform::TableStore
