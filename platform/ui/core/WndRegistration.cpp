/*
 * Takes a handle from the process-wide registry and gives it back; a null receiver yields handle
 * 0, whose removal erases nothing.
 */
#include "WndRegistration.h"

#include "WndRegistry.h"
#include "WndSystem.h"

WndRegistration::WndRegistration(WndReceiver* receiver) : m_hWnd(WndSystem::Registry().Register(receiver)) {}

WndRegistration::~WndRegistration() { WndSystem::Registry().Unregister(m_hWnd); }
