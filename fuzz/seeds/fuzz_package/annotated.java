@Deprecated(since = "9")
/* c */ package a.b;
