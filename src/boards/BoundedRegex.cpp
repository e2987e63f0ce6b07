#include "boards/BoundedRegex.h"

#include "platform/Log.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <limits>

namespace pindra {

namespace {

QMutex& knownMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& knownTooComplex()
{
    static QSet<QString> patterns;
    return patterns;
}

// What one thread matches with: the limits, a stack for the compiled code
// larger than the default 32 KiB (long texts need more), and room for the
// result.
class MatchScratch {
public:
    MatchScratch()
        : m_context(pcre2_match_context_create(nullptr))
        , m_stack(pcre2_jit_stack_create(32 * 1024, 32 * 1024 * 1024, nullptr))
        , m_data(pcre2_match_data_create(1, nullptr))
    {
        if (m_context && m_stack)
            pcre2_jit_stack_assign(m_context, nullptr, m_stack);
    }
    ~MatchScratch()
    {
        pcre2_match_data_free(m_data);
        pcre2_jit_stack_free(m_stack);
        pcre2_match_context_free(m_context);
    }
    MatchScratch(const MatchScratch&) = delete;
    MatchScratch& operator=(const MatchScratch&) = delete;

    bool isUsable() const { return m_context && m_data; }
    // The limits for a text of `length` code units.
    pcre2_match_context* context(qsizetype length) const
    {
        const auto limit = unsigned(
            std::min<qint64>(BoundedRegex::kMatchLimit + BoundedRegex::kMatchLimitPerUnit * qint64(length),
                             std::numeric_limits<unsigned>::max() / 2));
        pcre2_set_match_limit(m_context, limit);
        pcre2_set_depth_limit(m_context, limit);
        return m_context;
    }
    pcre2_match_data* data() const { return m_data; }

    static MatchScratch& ofThisThread()
    {
        thread_local MatchScratch scratch;
        return scratch;
    }

private:
    pcre2_match_context* m_context;
    pcre2_jit_stack* m_stack;
    pcre2_match_data* m_data;
};

} // namespace

struct BoundedRegex::Code {
    pcre2_code* code = nullptr;
};

BoundedRegex::BoundedRegex(const QString& pattern)
    : m_pattern(pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    if (!code)
        return;
    // Without the compiler the interpreter runs, slower but under the same bound.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_code = new Code{code};
    if (isKnownTooComplex(pattern))
        m_tooComplex = true;
}

BoundedRegex::~BoundedRegex()
{
    if (!m_code)
        return;
    pcre2_code_free(m_code->code);
    delete m_code;
}

bool BoundedRegex::matches(QStringView text) const
{
    if (!m_code || m_tooComplex.load(std::memory_order_relaxed))
        return false;
    const MatchScratch& scratch = MatchScratch::ofThisThread();
    if (!scratch.isUsable())
        return false;
    // A result of 0 is a match whose groups did not fit: still a match.
    const auto run = [&](uint32_t options) {
        return pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()), 0,
                           options, scratch.data(), scratch.context(text.size()));
    };
    int result = run(0);
    // The compiled code's stack is full on a long text: the interpreter keeps
    // its state on the heap, under the same work limit.
    if (result == PCRE2_ERROR_JIT_STACKLIMIT)
        result = run(PCRE2_NO_JIT);
    if (result >= 0)
        return true;
    switch (result) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_NOMEMORY: {
        if (!m_tooComplex.exchange(true)) {
            const QMutexLocker lock(&knownMutex());
            if (!knownTooComplex().contains(m_pattern)) {
                knownTooComplex().insert(m_pattern);
                logInfo(QStringLiteral("A board's pattern is too complex and matches nothing: %1").arg(m_pattern));
            }
        }
        return false;
    }
    default:
        // No match, or a text that is not well-formed UTF-16.
        return false;
    }
}

bool BoundedRegex::isTooComplex() const
{
    return m_tooComplex.load(std::memory_order_relaxed);
}

bool BoundedRegex::isKnownTooComplex(const QString& pattern)
{
    const QMutexLocker lock(&knownMutex());
    return knownTooComplex().contains(pattern);
}

} // namespace pindra
