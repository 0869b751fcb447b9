// A script
export const name = "Velmoor Varuri";
