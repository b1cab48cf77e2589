/*
 * Screens characters typed into the numeric boxes. The main form hooks the controls listed in
 * KeyFilters, and their events then go through FilterTypedKeys, which asks FilterTypedKey about
 * each printable character. The event then passes unchanged, is swallowed, or is replaced by a new
 * key event sent to the same target.
 */
#include "options_keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace kv {

const std::vector<TKeyFilterRow>& KeyFilters()
{
    static const std::vector<TKeyFilterRow> rows = {
        {"rprecbox", "rprecboxKeyPress", TKeySet::Number},
        {"rmaxiterbox", "rmaxiterboxKeyPress", TKeySet::Number},
        {"gprecbox", "gprecboxKeyPress", TKeySet::Number},
        {"opt_cutoffvalue", "opt_cutoffvalueKeyPress", TKeySet::Number},
        {"random_splitseed", "random_splitseedKeyPress", TKeySet::Number},
        {"opt_boot_seed", "opt_boot_seedKeyPress", TKeySet::Number},
        {"opt_boot_mean", "opt_boot_meanKeyPress", TKeySet::Number},
        {"opt_boot_vari", "opt_boot_variKeyPress", TKeySet::Number},
        {"opt_boot_m", "opt_boot_mKeyPress", TKeySet::Count},
        {"opt_boot_custn", "opt_boot_custnKeyPress", TKeySet::Count},
        {"opt_lca_rep_num", "opt_lca_rep_numKeyPress", TKeySet::Number},
        {"opt_lca_start_iter", "opt_lca_start_iterKeyPress", TKeySet::Number},
        {"opt_lca_maxiterbox", "opt_lca_maxiterboxKeyPress", TKeySet::Number},
        {"opt_lca_precbox", "opt_lca_precboxKeyPress", TKeySet::Number},
        {"nprevbox", "nprevboxKeyPress", TKeySet::Number},
        {"startvalgrid", "startvalgridKeyPress", TKeySet::GridNumber},
    };
    return rows;
}

char16_t FilterTypedKey(TKeySet keys, char16_t typed)
{
    if (typed == 8 || (typed >= u'0' && typed <= u'9')) return typed;
    if (keys == TKeySet::Count) return 0;
    if (typed == u'.') return typed;
    // Only the grid rewrites the comma: "," becomes "." under GridNumber but stays "," under
    // Number.
    if (typed == u',') return keys == TKeySet::GridNumber ? u'.' : typed;
    return 0;
}

bool FilterTypedKeys(QObject* target, QEvent* event, TKeySet keys)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QString kept;
    bool changed = false;
    for (const QChar ch : text) {
        if (!ch.isPrint()) {
            kept += ch;
            continue;
        }
        const char16_t c = FilterTypedKey(keys, ch.unicode());
        changed = changed || c != ch.unicode();
        if (c != 0) kept += QChar(c);
    }
    if (!changed) return false;
    // Everything was discarded, as with "a" in a Count box: true swallows the key and nothing is
    // sent in its place.
    if (kept.isEmpty()) return true;
    // The key code has to agree with the new text, so a comma turned into a period also reports
    // Key_Period.
    const int code = kept == QStringLiteral(".") ? int(Qt::Key_Period) : key->key();
    QKeyEvent replacement(QEvent::KeyPress, code, key->modifiers(), kept, key->isAutoRepeat(),
                          static_cast<quint16>(kept.size()));
    // The replacement passes through this filter again. Its characters all map to themselves, so
    // the second pass reports no change and the recursion ends there.
    QCoreApplication::sendEvent(target, &replacement);
    return true;
}


}  // namespace kv
