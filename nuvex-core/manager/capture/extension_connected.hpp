#pragma once

// The connected rule lives with the extension's presence record; the command layer reads it here.
#include "nuvex-core/manager/presence/extension_connected.hpp"
