// The game library; its classes live in the subsystem folders.
