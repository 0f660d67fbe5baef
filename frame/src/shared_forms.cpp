#include "frame/shared_forms.h"

#include "rtl/exceptions.h"
#include "ui/messages.h"


