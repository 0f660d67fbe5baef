// printing
