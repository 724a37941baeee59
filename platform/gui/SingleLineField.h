#pragma once
// A one-line field keeps only the first line of what is pasted or dropped into it, as the
// window system's one-line fields do: a copied id with its line break found nothing.

class QLineEdit;

namespace Ostrel {

void KeepFirstLineOfInsertions(QLineEdit* field);

} // namespace Ostrel
