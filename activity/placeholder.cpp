// Placeholder until the data file layer lands.
