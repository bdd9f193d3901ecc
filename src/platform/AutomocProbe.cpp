#include "platform/AutomocProbe.h"
void automocProbe() { AutomocProbe p; emit p.poked(); }
