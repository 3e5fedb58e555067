#include "scheduler/ActiveTaskList.h"
