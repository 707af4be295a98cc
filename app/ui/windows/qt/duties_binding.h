// The duties window bound into navi32: its hooks connected to the main and
// texts windows, its tabs read from the "ORIGENES" settings, its place
// restored. The factory and the tests bind it the same way.
#pragma once

namespace velor::navi::qt {

class TFDerechos;
class TMainForm;

// Connects `duties` to `main` and the windows of Windows(), then creates it
// (tabs, tariff) and restores its place under "Derechos".
void BindDuties(TFDerechos& duties, TMainForm& main);
// Saves the place of the window under "Derechos".
void SaveDutiesPlace(TFDerechos& duties);

}  // namespace velor::navi::qt
