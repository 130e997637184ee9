// Everything of the model records library.
#pragma once

#include "models_db/austausch.h"
#include "models_db/datum.h"
#include "models_db/eintrag.h"
#include "models_db/regeln.h"
#include "models_db/sammlung.h"
#include "models_db/suche.h"
#include "models_db/text.h"
#include "models_db/vorlage.h"
