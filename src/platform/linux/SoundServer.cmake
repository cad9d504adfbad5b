# The sound server's backends: the spatial engine behind DriverPort
# (PipeWire), the microphone, its recording and listening (libpulse, and
# ALSA for the automatic-gain switch).
