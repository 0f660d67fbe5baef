// Export list and start-up block of the module.
