// Placeholder until LSTOUT lands.
