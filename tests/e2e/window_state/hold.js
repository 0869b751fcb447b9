// Never answers: the shell runs until its window is closed from outside or it is stopped.
await new Promise(() => {});
