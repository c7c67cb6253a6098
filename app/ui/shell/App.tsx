// The root of every window: the tooltip and menu layers and the toast stack, and once the store
// holds the bootstrap and the language's texts have loaded, the view of the route, swapped on
// every change of the fragment without reloading the page and made anew in a newly chosen
// language. Outside the program, `?gallery=frame` shows the shell's parts in a window frame
// instead (screenshots, scenarios).

import { Suspense, useEffect, useState } from 'react';
import { useLanguage, useLanguageReady } from './language';
import { parseRoute, type Route } from './route';
import { itemStore, useItemStore } from './stores/item_store';
import { toastOnError } from './stores/toast_store';
import { Toasts } from './Toasts';
import { MenuLayer } from './menu/MenuLayer';
import { TooltipLayer } from './tooltip/TooltipLayer';
import { galleryView, views } from './views';

function useRoute(): Route {
  const [route, setRoute] = useState(() => parseRoute(window.location.hash));
  useEffect(() => {
    const follow = () => setRoute(parseRoute(window.location.hash));
    window.addEventListener('hashchange', follow);
    return () => window.removeEventListener('hashchange', follow);
  }, []);
  return route;
}

export function App() {
  const route = useRoute();
  const stored = useItemStore((s) => s.ready);
  const View = galleryView() ?? views[route.name];
  const [loaded, setLoaded] = useState(false);
  const ready = stored && loaded;
  useEffect(() => {
    void View.preload().then(() => setLoaded(true));
    void toastOnError(itemStore.getState().init(), 'Vandu could not start');
  }, []);
  useEffect(() => {
    document.documentElement.dataset.window = route.name;
  }, [route.name]);
  const language = useLanguage();
  const languageReady = useLanguageReady(language);
  return (
    <>
      {ready && languageReady ? (
        <Suspense fallback={null}>
          <View key={language} route={route} />
        </Suspense>
      ) : null}
      <MenuLayer />
      <TooltipLayer />
      <Toasts />
    </>
  );
}
