/*
 * Cleans the text inside the validator, which may rewrite it before the line edit accepts it.
 */
#include "app/shell/ui/SearchInput.h"

#include "app/core/SearchText.h"

#include <QLineEdit>

void SearchInput::limit(QLineEdit *edit)
{
    edit->setMaxLength(SearchText::MaxLength);
    edit->setValidator(new SearchInput(edit));
}

QValidator::State SearchInput::validate(QString &input, int &pos) const
{
    const QString kept = SearchText::clean(input);
    if (kept.size() != input.size()) {
        // The cursor must not lie beyond the shortened text: with six characters kept, position 8
        // becomes 6.
        pos = qMin(pos, int(kept.size()));
        input = kept;
    }
    return Acceptable;
}
