package com.acme.app;
class A {}
