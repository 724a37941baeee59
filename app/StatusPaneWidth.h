#pragma once
// Sizes a status-bar pane to a long fixed text, so that the texts it shows fit.

class QLabel;

namespace Ostrel {

void SetStatusPaneWidthText(QLabel* pane);

} // namespace Ostrel
