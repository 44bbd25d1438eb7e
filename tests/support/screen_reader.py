#!/usr/bin/python3
# Runs Debian's screen reader, Orca, for one test: its speech and braille
# off, every utterance it builds written as a line "SPEECH OUTPUT: '...'"
# to SPEECH_LOG as it is spoken, and what it does to DEBUG_LOG.
#
#   screen_reader.py SPEECH_LOG DEBUG_LOG PREFERENCES_FOLDER NEEDED_VERSION
#
# It drives Orca through modules of Orca's own (debug, orca, its settings
# manager) and reads the speech it logs as Orca 43 logs it, which later
# releases have changed: an Orca whose major version is not NEEDED_VERSION
# is not started, and "OTHER ORCA <version>" is written to the speech log.
#
# Started this way rather than as /usr/bin/orca, which refuses to start
# while another Orca of the same user runs anywhere on the machine, and
# whose --replace ends every other one: this process keeps its name
# (python3), so it neither sees nor disturbs another test's Orca. Once it
# listens, it writes "READY" to the speech log.

import logging
import sys

speech_log, debug_log, preferences, needed = sys.argv[1:5]

try:
    from orca import orca_platform
    version = orca_platform.version
except ImportError:
    version = "none"
if version.split(".")[0] != needed:
    with open(speech_log, "a") as log:
        log.write("OTHER ORCA %s\n" % version)
    sys.exit(3)

from gi.repository import GLib  # noqa: E402
from orca import debug  # noqa: E402

# Line by line, so that a test reads what was said the moment it was.
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(debug_log, "w", buffering=1)

spoken = logging.FileHandler(speech_log)
spoken.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(spoken)

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
# As `orca -d speech -d braille` sets them: Orca still builds and logs each
# utterance, without a speech server (which hangs without a sound server).
manager.activate(preferences, {"enableSpeech": False, "enableBraille": False})
sys.path.insert(0, manager.getPrefsDir())


def ready():
    logging.getLogger("speech").info("READY")
    return False


# Once its listeners are registered and its loop runs.
GLib.idle_add(ready)
sys.exit(orca.main())
