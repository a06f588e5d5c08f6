/*
 * Defines the single installer_state object that every subsystem shares.
 */
#include "core/installer_state.h"

installer_state state;
