// Keeps the Win32 library non-empty whatever the subsystems add.
