// The question boxes live with the other message boxes.
#pragma once

#include "shell/message_boxes.h"
